// Unix screen output: display memory sent as escape sequences, only the
// cells that changed and in one write; lines written into the user's
// terminal at its cursor, or a full screen that takes the terminal over.
#include "terminal.h"

#include <cstring>

namespace {

const char kOwnColours[] = "\x1b[0m";
const char kIndex[] = "\x1b"
                      "D";

// Rows from the cursor's line up go into the scrollback, the cursor's own
// line too (a prompt's text may stand on it), by index from where it
// stands: where the user's text ended need not be known.
void AppendFeedsFromCursor()
{
    AppendOut(kOwnColours, 4);
    AppendOut("\r", 1);
    for (int i = 0; i < KnownTerminal.Rows; ++i) AppendOut(kIndex, 2);
}

// The first full screen, and the first after a resume: on the alternate
// screen where the terminal has one, else below the user's lines. The
// phase goes first, so that the hand-back undoes what the bytes change
// from the first of them on.
void TakeOver()
{
    // A job in the background stops here, before any byte goes out.
    EnterRawMode();
    if (RedrawPending()) HandleRedraw();
    ReadTerminalSize();
    if (KnownTerminal.Kind.Alternate && EnterPhase(GlassPhase::kAlternate)) {
        AppendOut(kOwnColours, 4);
        AppendOut("\x1b[?1049h", 8);
    } else if (EnterPhase(GlassPhase::kFullScreen)) {
        AppendFeedsFromCursor();
    }
    ForgetGlass();
}

// The first line of ours in the user's terminal.
void StartLines()
{
    if (CurrentPhase() == GlassPhase::kUntouched) EnterPhase(GlassPhase::kLines);
}

// Right of column 80 and below row 25 the terminal shows nothing of ours.
void AppendClearOutside()
{
    AppendOut(kOwnColours, 4);
    if (KnownTerminal.Columns > kScreenColumns)
        for (int y = 1; y <= ShownRows(); ++y) {
            AppendCursorTo(kScreenColumns + 1, y);
            AppendOut("\x1b[K", 3);
        }
    if (KnownTerminal.Rows > kScreenRows) {
        AppendCursorTo(1, kScreenRows + 1);
        AppendOut("\x1b[J", 3);
    }
    ForgetCursor();
}

void AppendCell(int x, int y, bool full_screen)
{
    KnownTerminalState& k = KnownTerminal;
    const Cell&         cell = Screen[y - 1][x - 1];
    if (!full_screen) StartLines();
    if (k.ShownX != x || k.ShownY != y) {
        if (full_screen) AppendCursorTo(x, y);
        else AppendCursorMove(x, y);
    }
    CellColours colours = ShownColours(cell.Colours);
    if (!k.ShownColoursKnown || !ColoursEqual(k.ShownColours, colours)) {
        AppendColours(colours);
        k.ShownColours = colours;
        k.ShownColoursKnown = true;
    }
    AppendGlyph(cell.Char);
    k.Shown[y - 1][x - 1] = cell;
    k.Known[y - 1][x - 1] = true;
    GlassRowChanged(y);
    k.ShownX = x + 1 > k.Columns ? 0 : x + 1;  // past the last column a wrap is pending: position unsure
    k.ShownY = y;
}

// Row y's cells that differ from the glass. Rows above the terminal's top
// went into the scrollback; a full screen's rows below its bottom are cut off.
void AppendRow(int y, bool full_screen)
{
    if (full_screen ? y > KnownTerminal.Rows : !RowReachable(y)) return;
    // Only rows written since the last send can differ from the glass.
    if (!Marks.RowChanged[y - 1] && !KnownTerminal.Stale[y - 1]) return;
    KnownTerminal.Stale[y - 1] = false;
    const int columns = ShownColumns();
    for (int x = 1; x <= columns; ++x) {
        const Cell& cell = Screen[y - 1][x - 1];
        if (!Marks.Drawn[y - 1][x - 1] && !(full_screen && KnownTerminal.PaintAll)) continue;
        if (KnownTerminal.Known[y - 1][x - 1] && CellsEqual(KnownTerminal.Shown[y - 1][x - 1], cell))
            continue;
        AppendCell(x, y, full_screen);
    }
}

// The cursor waits where the model's stands, inside what the terminal
// shows; returns false when nothing at all is to be sent.
bool AppendCursorPlace(size_t empty)
{
    KnownTerminalState& k = KnownTerminal;
    int                 cx = ClampToDevice(Console.CursorX, k.Columns);
    int                 cy = ClampToDevice(Console.CursorY, k.Rows);
    if (Output.Length == empty && cx == k.ShownX && cy == k.ShownY) return false;
    if (cx != k.ShownX || cy != k.ShownY) AppendCursorTo(cx, cy);
    k.ShownX = cx;
    k.ShownY = cy;
    AppendOut("\x1b[?25h", 6);
    return true;
}

// Sends the changed cells; with place_cursor the cursor then goes where the
// model's stands, and is hidden while the cells change. Lines in the
// user's terminal need no cursor of ours: the hand-back places it.
void SendCells(bool place_cursor)
{
    if (RedrawPending()) HandleRedraw();
    Output.Length = 0;
    const bool full_screen = Marks.FullScreen;
    if (full_screen && !FullScreenShown()) TakeOver();
    if (full_screen && place_cursor) AppendOut("\x1b[?25l", 6);  // no cursor flicker while cells change
    const size_t empty = Output.Length;
    for (int y = 1; y <= kScreenRows; ++y) AppendRow(y, full_screen);
    if (full_screen && KnownTerminal.PaintAll) {
        AppendClearOutside();
        KnownTerminal.PaintAll = false;
    }
    if (full_screen && place_cursor && !AppendCursorPlace(empty)) {
        Output.Length = 0;
        return;
    }
    AppendEndOfLineDrawing();
    SendOutput();
    UpdateHandBack();
}

// Lines in the user's terminal: a line end from the cursor's line scrolls
// the terminal itself where it must, into the scrollback.
void ScrollLines(int top, int bottom)
{
    const bool whole = top == 1 && bottom == kScreenRows;
    if (whole) {
        StartLines();
        if (KnownTerminal.ShownY != kCursorLineRow) AppendCursorMove(1, kCursorLineRow);
        AppendOut("\r\n", 2);
        ++KnownTerminal.LinesDown;
        KnownTerminal.ShownX = 1;
    }
    SendOutput();
    ShiftGlassUp(top, bottom, whole);
}

// A full screen: the region scrolls on the glass as in display memory.
void ScrollFullScreen(int top, int bottom)
{
    int glass_bottom = bottom < KnownTerminal.Rows ? bottom : KnownTerminal.Rows;
    if (top < glass_bottom) {
        bool whole = top == 1 && glass_bottom == KnownTerminal.Rows;
        if (!whole) AppendMargins(top, glass_bottom);
        // The new row is blank in the terminal's colours until it is painted.
        AppendOut(kOwnColours, 4);
        AppendCursorTo(1, glass_bottom);
        AppendOut(kIndex, 2);
        if (!whole) AppendOut("\x1b[r", 3);  // margins off sends the cursor home
        ForgetCursor();
    }
    SendOutput();
    if (top <= glass_bottom) ShiftGlassUp(top, glass_bottom, true);
}

}  // namespace

void SendChanges() { SendCells(true); }

// The character path writes one cell at a time: it costs the glyph, and a
// cursor move only where the writes jump; a cell written as it was costs nothing.
void SendWrittenCells() { SendCells(false); }

void SendBell() { CheckedWrite("\a", 1); }

void SendScrollUp(int top, int bottom)
{
    Output.Length = 0;
    if (!Marks.FullScreen) ScrollLines(top, bottom);
    else if (FullScreenShown()) ScrollFullScreen(top, bottom);
    else return;  // the take-over paints every cell
    UpdateHandBack();
}

void SendStreamBytes(const char* bytes, size_t count) { CheckedWrite(bytes, count); }
