// Record card: eight labelled lines in the search screen's box, the prompt, the key.
#include "screen.h"

#include "activitylog/activity_log.h"
#include "console/console.h"

namespace {

// Label, value and trailer of one card line at window column 6.
void CardLine(int k, const char* label)
{
    MoveCursor(6, 2 + k);
    HighlightColours();
    PutText(label);
    NormalColours();
    PutChar(' ');
}

}  // namespace

bool ShowRecordCard()
{
    const RecordTexts& t = Texts;
    CardLine(0, "User's Name   |");
    PutGlyphs(t.NameText);
    PutText("                  ");  // 18 blanks clear a longer name before
    NewLine();
    CardLine(1, "Login  Date   |");
    PutGlyphs(t.LoginDateText);
    CardLine(2, "Logoff Date   |");
    PutGlyphs(t.LogoffDateText);
    CardLine(3, "Login  Time   |");
    PutGlyphs(t.LoginTimeText);
    PutGlyphs(t.LoginAmPm);
    CardLine(4, "Logoff Time   |");
    PutGlyphs(t.LogoffTimeText);
    PutGlyphs(t.LogoffAmPm);
    CardLine(5, "Baud   Rate   |");
    PutGlyphs(t.SpeedText);
    PutText("           ");  // 11 blanks clear "LOCAL ENTRY"
    CardLine(6, "An ANSI login |");
    PutGlyphs(t.AnsiText);
    CardLine(7, "Login  Type   |");
    PutGlyphs(t.KindText);

    MoveCursor(11, 11);
    InverseColours();
    PutText("    PRESS ANY KEY TO CONTINUE SEARCH, OR [Q] TO QUIT    ");
    NormalColours();

    int key = WaitKey();
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    if (key != 'Q') return false;
    RestoreScreen();
    return true;
}
