// A virtual terminal behind the Unix byte seam.
#include "vterm_glass.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vterm.h>
#include "console/console.h"
#include "console/cp437.h"
#include "fakes/fake_terminal.h"
#include "platform/unix/terminal.h"

std::vector<std::string> VirtualScrollback;

namespace {

VTerm*       Vt = nullptr;
VTermScreen* VtScreen = nullptr;

std::string Utf8(uint32_t u)
{
    std::string s;
    if (u < 0x80) {
        s += static_cast<char>(u);
    } else if (u < 0x800) {
        s += static_cast<char>(0xc0 | (u >> 6));
        s += static_cast<char>(0x80 | (u & 0x3f));
    } else {
        s += static_cast<char>(0xe0 | (u >> 12));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (u & 0x3f));
    }
    return s;
}

std::string CellsText(const VTermScreenCell* cells, int count)
{
    std::string s;
    for (int x = 0; x < count; ++x) s += Utf8(cells[x].chars[0] == 0 ? ' ' : cells[x].chars[0]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Set while a scroll region narrower than the screen is in force: a line
// that leaves its top then is lost, as on the terminals that keep only what
// a whole-screen scroll pushes out (the Linux console, for one).
bool InRegion = false;

int PushLine(int cols, const VTermScreenCell* cells, void*)
{
    if (!InRegion) VirtualScrollback.push_back(CellsText(cells, cols));
    return 1;
}

// Bytes into the terminal, noting each "ESC [ top ; bottom r" on the way.
void Feed(const char* bytes, size_t count)
{
    size_t done = 0;
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != 'r') continue;
        size_t start = i;
        while (start > done &&
               ((bytes[start - 1] >= '0' && bytes[start - 1] <= '9') || bytes[start - 1] == ';'))
            --start;
        if (start < done + 2 || bytes[start - 1] != '[' || bytes[start - 2] != 0x1b) continue;
        vterm_input_write(Vt, bytes + done, i + 1 - done);
        done = i + 1;
        int top = 0, bottom = 0, rows, columns;
        std::sscanf(std::string(bytes + start, i - start).c_str(), "%d;%d", &top, &bottom);
        vterm_get_size(Vt, &rows, &columns);
        InRegion = top > 1 || (bottom != 0 && bottom < rows);
    }
    vterm_input_write(Vt, bytes + done, count - done);
}

// Rows the terminal changed since the last look, and display memory as it
// was then: a row neither touched is as it was, and need not be read again.
std::vector<bool> Damaged;
bool              LookedBefore = false;
bool              LastFullScreen = false;
int               LastRows = 0, LastColumns = 0;
Cell              LastScreen[kScreenRows][kScreenColumns];
bool              LastDrawn[kScreenRows][kScreenColumns];

int Damage(VTermRect rect, void*)
{
    for (int y = rect.start_row; y < rect.end_row; ++y)
        if (y >= 0 && y < static_cast<int>(Damaged.size())) Damaged[y] = true;
    return 1;
}

bool ModelRowChanged(int y)
{
    for (int x = 0; x < kScreenColumns; ++x)
        if (!CellsEqual(Screen[y][x], LastScreen[y][x]) || Marks.Drawn[y][x] != LastDrawn[y][x]) return true;
    return false;
}

const VTermScreenCallbacks kCallbacks = { Damage,  nullptr, nullptr,  nullptr,
                                          nullptr, nullptr, PushLine, nullptr };

// The terminal's answers (to the cursor query) come back as typed bytes.
void Answer(const char* bytes, size_t count, void*) { FakeTerminal.Typed.append(bytes, count); }

int VirtualWrite(const char* bytes, size_t count)
{
    FakeTerminal.Sent.append(bytes, count);
    Feed(bytes, count);
    return 0;
}

int VirtualSize(int* rows, int* columns)
{
    vterm_get_size(Vt, rows, columns);
    return 0;
}

VTermScreenCell CellAt(int x, int y)
{
    VTermScreenCell cell;
    VTermPos        pos = { y - 1, x - 1 };
    vterm_screen_get_cell(VtScreen, pos, &cell);
    return cell;
}

// PC colour c as the terminal's colour number, or -1 for its own default.
const int kAnsiFromPc[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
int       AnsiColour(uint8_t c)
{
    if (c == kDefaultColour) return -1;
    return kAnsiFromPc[c & 7] + (c >= 8 ? 8 : 0);
}

int ShownColour(const VTermColor& c, bool foreground)
{
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return -2;
}

// What the DEC line-drawing set shows ("as curses' ACS"), as libvterm draws it.
bool IsLineDrawing(uint32_t u)
{
    for (uint32_t line : { 0x2500u, 0x2502u, 0x250Cu, 0x2510u, 0x2514u, 0x2518u, 0x251Cu, 0x2524u, 0x252Cu,
                           0x2534u, 0x253Cu })
        if (u == line) return true;
    return false;
}

// On an 8-bit terminal: ASCII stays itself, a line or corner is one of the
// line-drawing set, and any other glyph some printable stand-in.
bool ShownOnEightBits(uint32_t want, uint32_t shown)
{
    if (want >= 0x20 && want < 0x7F) return shown == want;
    if (want >= 0x2500 && want < 0x2580) return IsLineDrawing(shown);
    if (shown >= 0x20 && shown < 0x7F) return true;
    for (uint32_t other : { 0x25C6u, 0x2592u, 0xB0u, 0xB1u, 0x2A7Du, 0x2A7Eu, 0x3C0u, 0xA3u, 0xB7u })
        if (shown == other) return true;
    return IsLineDrawing(shown);
}

std::string Describe(int x, int y, const char* what, int want, int got)
{
    char text[120];
    std::snprintf(text, sizeof text, "cell %d,%d: %s %d expected, %d shown", x, y, what, want, got);
    return text;
}

}  // namespace

namespace {

// A blank terminal, nothing looked at yet, the console started on it.
void StartOn(int rows, int columns, bool utf8, const char* term)
{
    VirtualScrollback.clear();
    InRegion = false;
    vterm_set_utf8(Vt, utf8 ? 1 : 0);
    // Back to the main screen first, so the reset blanks the one a new run starts on.
    vterm_input_write(Vt, "\x1b[?1049l", 8);
    vterm_screen_reset(VtScreen, 1);
    Damaged.assign(static_cast<size_t>(rows), true);
    LookedBefore = false;
    (void)columns;
    Terminal.Write = VirtualWrite;
    Terminal.Size = VirtualSize;
    StartFakeConsole(true, term, utf8);
}

}  // namespace

void UseVirtualTerminal(int rows, int columns, bool utf8, const char* term)
{
    UseFakeTerminal(true);
    Vt = vterm_new(rows, columns);
    vterm_output_set_callback(Vt, Answer, nullptr);
    VtScreen = vterm_obtain_screen(Vt);
    vterm_screen_set_callbacks(VtScreen, &kCallbacks, nullptr);
    vterm_screen_enable_altscreen(VtScreen, 1);
    StartOn(rows, columns, utf8, term);
}

void RestartVirtualTerminal(int rows, int columns, bool utf8, const char* term)
{
    if (Vt == nullptr) return UseVirtualTerminal(rows, columns, utf8, term);
    FakeTerminal.Sent.clear();
    FakeTerminal.Typed.clear();
    FakeTerminal.TypedAt = 0;
    // A new size reallocates every cell; the reset below blanks them anyway.
    int now_rows, now_columns;
    vterm_get_size(Vt, &now_rows, &now_columns);
    if (now_rows != rows || now_columns != columns) vterm_set_size(Vt, rows, columns);
    StartOn(rows, columns, utf8, term);
}

void StopVirtualTerminal()
{
    if (Vt != nullptr) vterm_free(Vt);
    Vt = nullptr;
    UseSystemTerminal();
}

void FeedVirtualTerminal(const std::string& bytes) { Feed(bytes.data(), bytes.size()); }

void ResizeVirtualTerminal(int rows, int columns)
{
    vterm_set_size(Vt, rows, columns);
    Damaged.assign(static_cast<size_t>(rows), true);
    RequestRedraw();
}

std::string VirtualRow(int y)
{
    int rows, columns;
    vterm_get_size(Vt, &rows, &columns);
    static std::vector<VTermScreenCell> cells;  // kept: a row is read after every run
    cells.resize(static_cast<size_t>(columns));
    for (int x = 1; x <= columns; ++x) cells[x - 1] = CellAt(x, y);
    return CellsText(cells.data(), columns);
}

void VirtualCursor(int* x, int* y)
{
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(Vt), &pos);
    *x = pos.col + 1;
    *y = pos.row + 1;
}

std::string GlassMismatch()
{
    int rows, columns;
    vterm_get_size(Vt, &rows, &columns);
    const bool full = Marks.FullScreen;
    // Lines in the user's terminal: the back end's cursor row is where the
    // terminal's cursor stands, and the rows around it follow.
    int cursor_x, cursor_y;
    VirtualCursor(&cursor_x, &cursor_y);
    const int  below = full ? 0 : KnownTerminal.ShownY - cursor_y;
    const bool all = !LookedBefore || full != LastFullScreen || rows != LastRows || columns != LastColumns;
    for (int y = 1; y <= rows; ++y) {
        const int m = y + below;
        bool      damaged = y - 1 < static_cast<int>(Damaged.size()) && Damaged[y - 1];
        if (!all && !damaged && (m < 1 || m > kScreenRows || !ModelRowChanged(m - 1))) continue;
        if (m < 1) continue;
        for (int x = 1; x <= columns; ++x) {
            const bool outside = x > kScreenColumns || m > kScreenRows;
            // Lines: a row above the cursor's line that no line end of ours
            // brought onto the glass may be the user's, and is left alone.
            if (!full && (outside || !Marks.Drawn[m - 1][x - 1] || !RowReachable(m))) continue;
            VTermScreenCell shown = CellAt(x, y);
            uint32_t        shown_char = shown.chars[0] == 0 ? ' ' : shown.chars[0];
            if (outside) {
                if (shown_char != ' ')
                    return Describe(x, y, "outside 80x25: code point", ' ', static_cast<int>(shown_char));
                if (ShownColour(shown.bg, false) != -1)
                    return Describe(x, y, "outside 80x25: background", -1, ShownColour(shown.bg, false));
                continue;
            }
            const Cell& cell = Screen[m - 1][x - 1];
            CellColours want = cell.Colours;
            if (full) {
                if (want.Foreground == kDefaultColour) want.Foreground = 7;
                if (want.Background == kDefaultColour) want.Background = 0;
            } else if (want.Foreground == 7 && want.Background == 0 && !want.Blink) {
                want.Foreground = want.Background = kDefaultColour;
            }
            uint32_t want_char = GlyphCodePoint(cell.Char);
            if (KnownTerminal.Kind.Utf8 ? want_char != shown_char : !ShownOnEightBits(want_char, shown_char))
                return Describe(x, y, "code point", static_cast<int>(want_char),
                                static_cast<int>(shown_char));
            if (AnsiColour(want.Background) != ShownColour(shown.bg, false))
                return Describe(x, y, "background", AnsiColour(want.Background),
                                ShownColour(shown.bg, false));
            if (want_char == ' ') continue;  // a blank's foreground does not show
            if (AnsiColour(want.Foreground) != ShownColour(shown.fg, true))
                return Describe(x, y, "foreground", AnsiColour(want.Foreground), ShownColour(shown.fg, true));
            if (want.Blink != (shown.attrs.blink != 0))
                return Describe(x, y, "blink", want.Blink, shown.attrs.blink);
        }
    }
    if (full) {
        int x, y;
        VirtualCursor(&x, &y);
        int want_x = Console.CursorX < columns ? Console.CursorX : columns;
        int want_y = Console.CursorY < rows ? Console.CursorY : rows;
        if (x != want_x || y != want_y) return Describe(want_x, want_y, "cursor row", want_y, y);
    }
    // All matched: a later look starts from here.
    Damaged.assign(Damaged.size(), false);
    LookedBefore = true;
    LastFullScreen = full;
    LastRows = rows;
    LastColumns = columns;
    std::memcpy(LastScreen, Screen, sizeof Screen);
    std::memcpy(LastDrawn, Marks.Drawn, sizeof LastDrawn);
    return "";
}
