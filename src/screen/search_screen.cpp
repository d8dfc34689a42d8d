// Search screen: title, double-line frame, banner, settings and the empty card box.
#include "screen.h"

#include <cstring>
#include "console/console.h"
#include "settings/search_settings.h"

namespace {

// Leaves the normal colours current for whatever is printed next.
void LitPiece(const char* lit, const char* normal)
{
    HighlightColours();
    PutText(lit);
    NormalColours();
    PutText(normal);
}

void PutCharAt(int x, int y, uint8_t c)
{
    MoveCursor(x, y);
    PutChar(c);
}

// Double-line characters of code page 437 on columns 2 and 79 and rows 3 and 22. These are
// whole-screen positions, so it has to run before the window shrinks.
void DrawFrame()
{
    PutCharAt(2, 3, 201);
    for (int x = 3; x <= 78; ++x) PutCharAt(x, 3, 205);
    PutCharAt(79, 3, 187);
    for (int y = 4; y <= 21; ++y) {
        PutCharAt(2, y, 186);
        PutCharAt(79, y, 186);
    }
    PutCharAt(2, 22, 200);
    for (int x = 3; x <= 78; ++x) PutCharAt(x, 22, 205);
    PutCharAt(79, 22, 188);
}

// One search setting in row 5 from column x: its label inverse, then its value.
template <size_t N>
void PutSettingField(int x, const char* label, const BoundedText<N>& value)
{
    // Label and blank take 10 columns: a date field at x = 5 has its value in columns 15 to 22,
    // clear of the next field at 25.
    MoveCursor(x, 5);
    InverseColours();
    PutText(label);
    NormalColours();
    PutChar(' ');
    PutGlyphs(value);
    NewLine();
}

// One 70-character line of the box at window column 4.
void BoxLine(int y, uint8_t left, uint8_t fill, uint8_t right)
{
    char line[70];
    line[0] = static_cast<char>(left);
    std::memset(line + 1, fill, 68);
    line[69] = static_cast<char>(right);
    MoveCursor(4, y);
    // The array has no closing NUL, so its length must be passed.
    PutText(line, sizeof line);
}

}  // namespace

void DrawSearchScreen()
{
    ClearWindow();
    MoveCursor(23, 2);
    LitPiece("SES", "sion ");
    LitPiece("R", "ecord ");
    LitPiece("V", "iewer : ");
    HighlightColours();
    PutText(" SESRV ");
    NewLine();
    NormalColours();

    DrawFrame();
    // The inside of the frame, 76 columns wide, just filled by the banner. Positions now count
    // from its corner: row 1 is screen row 4.
    SetWindow(3, 4, 78, 21);
    InverseColours();
    MoveCursor(1, 1);
    PutText(kBanner);
    NewLine();
    NormalColours();
    InverseColours();
    MoveCursor(19, 3);
    PutText("    Fields to Use in Search Routine    ");
    NormalColours();
    PutSettingField(5, "{FROM} | ", Settings.FromDate);
    PutSettingField(25, "{TO}   | ", Settings.ToDate);
    PutSettingField(45, "{NAME} | ", Settings.UserName);

    // Starts below the settings; the box takes 10 of these 12 rows.
    SetWindow(3, 10, 78, 21);
    BoxLine(1, 218, 196, 191);
    for (int y = 2; y <= 9; ++y) BoxLine(y, 179, ' ', 179);
    BoxLine(10, 192, 196, 217);
}
