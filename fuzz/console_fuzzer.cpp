// Console fuzzing: random console operations (windows, writes of all 256
// codes, colours, scrolls, clears, resizes) through the Unix back end into a
// virtual terminal, which must show display memory wherever a person would
// look: at each key wait, and at the end.
//
// Input: a size byte, a start-row byte and a flags byte (character writes,
// a terminal with an alternate screen, an 8-bit locale), then operations,
// each an operation byte and its argument bytes; missing bytes read as 0.
// An operation byte's top bit sets a key wait after it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "fakes/fake_terminal.h"
#include "fakes/vterm_glass.h"
#include "platform/unix/terminal.h"

namespace {

const uint8_t* Data;
size_t         Size, At;

uint8_t Next() { return At < Size ? Data[At++] : 0; }

void Check(const char* what)
{
    FlushScreen();
    std::string mismatch = GlassMismatch();
    if (mismatch.empty()) return;
    std::fprintf(stderr, "console_fuzzer: after %s: %s\n", what, mismatch.c_str());
    std::abort();
}

void Sizes(uint8_t b, int* rows, int* columns)
{
    static const int kRows[] = { 25, 20, 40, 43, 24, 26, 1, 2, 60, 12 };
    static const int kColumns[] = { 80, 60, 100, 132, 79, 81, 1, 2, 140, 40 };
    *rows = kRows[b % 10];
    *columns = kColumns[(b / 10) % 10];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Data = data;
    Size = size;
    At = 0;
    int rows, columns;
    Sizes(Next(), &rows, &columns);
    int     user_lines = Next() % (rows + 1);
    uint8_t flags = Next();
    // One virtual terminal for every input, reset and started on again.
    // Room kept for what is sent, so a run allocates nothing that outlives it.
    FakeTerminal.Sent.reserve(1 << 20);
    RestartVirtualTerminal(rows, columns, (flags & 4) == 0, (flags & 2) != 0 ? "xterm" : "vt100");
    for (int i = 0; i < user_lines; ++i) FeedVirtualTerminal("earlier line\r\n");
    Console.DirectWrites = (flags & 1) == 0;
    // A resize with no full screen up leaves what we wrote where the
    // terminal put it; until a full screen comes, the cells are not held.
    bool holding = true;
    for (int op = 0; op < 96 && At < Size; ++op) {
        uint8_t kind = Next();
        switch (kind % 14) {
        case 0: {
            int x1 = Next() % 82, y1 = Next() % 27, x2 = Next() % 82, y2 = Next() % 27;
            SetWindow(x1, y1, x2, y2);
            break;
        }
        case 1: MoveCursor(Next() % 82, Next() % 27); break;
        case 2: ClearWindow(); break;
        case 3:
        case 4: {
            char   text[64];
            size_t n = Next() % sizeof text;
            for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(Next());
            if (kind % 14 == 3) PutText(text, n);
            else PutGlyphs(text, n);
            break;
        }
        case 5: SetForeground(Next() % 32); break;
        case 6: SetBackground(Next() % 16); break;
        case 7: NewLine(); break;
        case 8: HighlightColours(); break;
        case 9: InverseColours(); break;
        case 10: NormalColours(); break;
        case 11: {
            Sizes(Next(), &rows, &columns);
            ResizeVirtualTerminal(rows, columns);
            if (!Marks.FullScreen) holding = false;
            break;
        }
        case 12: RestoreScreen(); break;
        default: {
            // A long line in one go: wraps and scrolls.
            uint8_t c = Next();
            for (int i = 0; i < 100; ++i) PutChar(static_cast<uint8_t>(c + i));
            break;
        }
        }
        if (Marks.FullScreen) holding = true;
        // Lines in a terminal a column or two wide are the terminal's to
        // wrap: only a full screen is held there.
        if (!Marks.FullScreen && KnownTerminal.Columns < 3) holding = false;
        // The program flushes before each key wait, and that is what is seen.
        if (holding && (kind & 0x80) != 0) Check("a key wait");
    }
    FlushScreen();
    if (holding) Check("the end");
    // The hand-back leaves the cursor at the start of a blank row.
    bool wrote = !FakeTerminal.Sent.empty();
    ShutDownConsole(true);
    int x, y;
    VirtualCursor(&x, &y);
    if (holding && wrote && (x != 1 || !VirtualRow(y).empty())) {
        std::fprintf(stderr, "console_fuzzer: hand-back at %d,%d on [%s]\n", x, y, VirtualRow(y).c_str());
        std::abort();
    }
    // What the run allocated goes with it, so the fuzzer sees no leak to look into.
    std::vector<std::string>().swap(VirtualScrollback);
    return 0;
}
