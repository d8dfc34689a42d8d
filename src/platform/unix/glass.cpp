// What the terminal shows, as far as we know: the cells it was sent, which
// of them are surely still there, and what a resume or resize changes.
#include "terminal.h"

KnownTerminalState KnownTerminal;

int ShownRows() { return KnownTerminal.Rows < kScreenRows ? KnownTerminal.Rows : kScreenRows; }

int ShownColumns() { return KnownTerminal.Columns < kScreenColumns ? KnownTerminal.Columns : kScreenColumns; }

// Relative lines: a row this far above the cursor's line may lie above the
// terminal's top (the cursor's own row is not known), so it is left alone.
bool RowReachable(int y)
{
    const KnownTerminalState& k = KnownTerminal;
    int                       reach = k.LinesDown + 1 < k.Rows ? k.LinesDown + 1 : k.Rows;
    return kCursorLineRow - y < reach && y <= kCursorLineRow;
}

void ForgetCursor()
{
    KnownTerminal.ShownX = KnownTerminal.ShownY = 0;
    KnownTerminal.ShownColoursKnown = false;
}

namespace {

// No cell of the glass is known any more.
void ForgetCells()
{
    for (int y = 1; y <= kScreenRows; ++y) {
        for (bool& known : KnownTerminal.Known[y - 1]) known = false;
        GlassRowChanged(y);
    }
}

}  // namespace

void ForgetGlass()
{
    ForgetCells();
    for (bool& stale : KnownTerminal.Stale) stale = true;
    KnownTerminal.PaintAll = true;
    ForgetCursor();
}

void ShiftGlassUp(int top, int bottom, bool keep_known)
{
    for (int y = top; y <= bottom; ++y) GlassRowChanged(y);
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < kScreenColumns; ++x) {
            KnownTerminal.Shown[y - 1][x] = KnownTerminal.Shown[y][x];
            KnownTerminal.Known[y - 1][x] = keep_known && KnownTerminal.Known[y][x];
        }
    for (bool& known : KnownTerminal.Known[bottom - 1]) known = false;
}

int LowestRowOfOurs()
{
    KnownTerminalState& k = KnownTerminal;
    int                 first = 1, last = ShownRows();
    if (!FullScreenShown()) {
        last = kCursorLineRow;
        while (first < last && !RowReachable(first)) ++first;
    }
    for (int y = last; y >= first; --y) {
        if (k.HoldsTextStale[y - 1]) {
            k.HoldsText[y - 1] = RowHoldsText(k.Shown[y - 1], k.Known[y - 1], ShownColumns());
            k.HoldsTextStale[y - 1] = false;
        }
        if (k.HoldsText[y - 1]) return y;
    }
    return 0;
}

void HandleRedraw()
{
    TakeRedrawRequest();
    const bool resumed = TakeResume();
    ReenterTerminal();
    KnownTerminalState& k = KnownTerminal;
    k.ShownColoursKnown = false;
    for (int y = 1; y <= kScreenRows; ++y) GlassRowChanged(y);  // the size may differ
    if (FullScreenShown()) {
        ForgetGlass();  // a resize: paint it all again
        return;
    }
    if (CurrentPhase() != GlassPhase::kLines || !resumed) return;
    // After a stop the shell's lines stand below ours and nothing is painted
    // over them: go on from its fresh line, where the hand-back has nothing
    // of ours to pass.
    ForgetCells();
    k.LinesDown = 0;
    k.ShownX = 1;
    k.ShownY = kCursorLineRow;
}
