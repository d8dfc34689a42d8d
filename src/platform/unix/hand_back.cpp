// Handing the terminal back, at a stop and at the end. What a signal
// handler writes is prepared after every send; the part that undoes the
// terminal's changes is written from the phase itself, so it holds from the
// first byte that changed the terminal.
#include "terminal.h"

#include <cstring>

namespace {

// Colours back to the terminal's own, and index: the cursor one row down,
// scrolling (into the scrollback at the top) when it stands on the bottom row.
const char kOwnColours[] = "\x1b[0m";
const char kIndex[] = "\x1b"
                      "D";

// Text built into the output buffer and taken out of it.
struct Put {
    char*  Text;
    size_t Room, Length = 0;
    void   Add(const char* bytes)
    {
        size_t n = strlen(bytes);
        if (Length + n > Room) return;
        std::memcpy(Text + Length, bytes, n);
        Length += n;
    }
    void AddNumber(int n)
    {
        if (Length + 12 > Room) return;
        Length += FormatNumber(n, Text + Length);
    }
};

// Row y of the last screen, as it goes into the normal screen at the end.
void BuildLastRow(int y)
{
    const int next = 1 - Output.LastRowIndex[y - 1];
    Output.Length = 0;
    AppendCursorTo(1, y);
    bool        colours_known = false;
    CellColours colours;
    const int   columns = ShownColumns();
    for (int x = 0; x < columns; ++x) {
        Cell        cell = KnownTerminal.Known[y - 1][x] ? KnownTerminal.Shown[y - 1][x] : Cell {};
        CellColours shown = ShownColours(cell.Colours);
        if (!colours_known || !ColoursEqual(colours, shown)) {
            AppendColours(shown);
            colours = shown;
            colours_known = true;
        }
        AppendGlyph(cell.Char);
    }
    AppendEndOfLineDrawing();
    size_t length = Output.Length <= sizeof Output.LastRows[0][0] ? Output.Length : 0;
    std::memcpy(Output.LastRows[y - 1][next], Output.Bytes, length);
    Output.Length = 0;
    Output.LastRowLength[y - 1][next] = static_cast<sig_atomic_t>(length);
    Output.LastRowIndex[y - 1] = next;
    Output.LastRowStale[y - 1] = false;
}

// The live screen on the alternate screen: back on the normal one the rows
// from the cursor's line up (the user's, however a resize or a stop moved
// them) go into the scrollback, then the last screen is written there.
void WriteLastScreen(void (*write)(const char*, size_t))
{
    write(kOwnColours, 4);
    write("\r", 1);
    for (int i = 0; i < KnownTerminal.Rows; ++i) write(kIndex, 2);
    for (int y = 1; y <= ShownRows(); ++y) {
        const int index = Output.LastRowIndex[y - 1];
        write(Output.LastRows[y - 1][index], static_cast<size_t>(Output.LastRowLength[y - 1][index]));
    }
}

// Lines: from the cursor's line to the start of the row below our lowest,
// or where the last line end led (an empty last line kept).
void PutAfterLines(Put* put, int lowest)
{
    const KnownTerminalState& k = KnownTerminal;
    if (lowest == 0) {
        if (k.ShownX != 1) put->Add("\r");  // blanks of ours only: the start of their line
        return;
    }
    int  target = HandBackRow(lowest, Marks.FlowRow, false);
    bool fresh = target > kCursorLineRow;
    if (fresh) target = kCursorLineRow;
    if (target != k.ShownY) {
        put->Add("\x1b[");
        put->AddNumber(target < k.ShownY ? k.ShownY - target : target - k.ShownY);
        put->Add(target < k.ShownY ? "A" : "B");
    }
    put->Add(fresh ? "\r\n" : "\r");
}

// A full screen: the start of the row below its lowest row that holds
// text, made at the terminal's bottom by an index.
void PutAfterFullScreen(Put* put, int lowest)
{
    int row = HandBackRow(lowest, 1, true);
    put->Add(kOwnColours);
    put->Add("\x1b[");
    put->AddNumber(ClampToDevice(row, KnownTerminal.Rows));
    put->Add(";1H");
    for (int fresh = KnownTerminal.Rows; fresh < row; ++fresh) put->Add(kIndex);
}

void WriteBounded(const char* bytes, size_t count) { Terminal.WriteBounded(bytes, count); }

void WriteText(void (*write)(const char*, size_t), const char* text) { write(text, strlen(text)); }

// Undoes what the phase changed, then writes the prepared text; once.
void ComposeHandBack(bool at_end, void (*write)(const char*, size_t))
{
    const GlassPhase phase = CurrentPhase();
    if (phase == GlassPhase::kUntouched || phase == GlassPhase::kStopped || phase == GlassPhase::kHandedBack)
        return;
    if (phase == GlassPhase::kAlternate) WriteText(write, "\x1b[?1049l");
    WriteText(write, kOwnColours);
    // The terminal's own set, should a send have been cut inside a line-drawing run.
    if (!KnownTerminal.Kind.Utf8) WriteText(write, "\x1b(B");
    // At a stop the alternate screen's last screen stays unwritten, and the
    // cursor where the user left it.
    const bool place = at_end || phase != GlassPhase::kAlternate;
    const bool last_screen = at_end && phase == GlassPhase::kAlternate && Output.LastRowsReady;
    const int  index = Output.PlaceIndex;
    size_t     length = static_cast<size_t>(Output.PlaceLength[index]);
    // Once: a second index would scroll again.
    Output.PlaceLength[0] = 0;
    Output.PlaceLength[1] = 0;
    Output.LastRowsReady = 0;
    if (last_screen) WriteLastScreen(write);
    if (place && length > 0) write(Output.Place[index], length);
    WriteText(write, "\x1b[?25h");
}

}  // namespace

void UpdateHandBack()
{
    const GlassPhase phase = CurrentPhase();
    if (phase == GlassPhase::kAlternate) {
        for (int y = 1; y <= ShownRows(); ++y)
            if (Output.LastRowStale[y - 1]) BuildLastRow(y);
        Output.LastRowsReady = 1;
    }
    const int next = 1 - Output.PlaceIndex;
    Put       put { Output.Place[next], sizeof Output.Place[next] };
    const int lowest = LowestRowOfOurs();
    if (phase == GlassPhase::kLines) PutAfterLines(&put, lowest);
    if (phase == GlassPhase::kFullScreen || phase == GlassPhase::kAlternate) PutAfterFullScreen(&put, lowest);
    Output.PlaceLength[next] = static_cast<sig_atomic_t>(put.Length);
    Output.PlaceIndex = next;
}

void GlassRowChanged(int y)
{
    Output.LastRowStale[y - 1] = true;
    KnownTerminal.HoldsTextStale[y - 1] = true;
}

void WriteHandBack(bool at_end) { ComposeHandBack(at_end, WriteBounded); }

void SendHandBack() { ComposeHandBack(true, CheckedWrite); }
