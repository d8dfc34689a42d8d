// The usage screen shown for "?".
#include "settings/search_settings.h"

#include "console/console.h"

namespace {

// One entry per line; an empty text is a bare line end. The texts are the
// ones users know, blanks and misspelling included.
const char* const kUsageLines[] = {
    "",
    kBanner,
    "",
    "    FORMAT |  C>SESRV {-F} {-T} {-O} { [filename] } {-U} ",
    "",
    "     WHERE |   {-F mm/dd/yy } This is the date to start the search with.  ",
    "               Use **/**/** to start at the top of the ACTIVITY.LOG       ",
    "               Computer replaces a \"@\" with the CURRENT date.             ",
    "",
    "               {-T mm/dd/yy } This is the date to stop the search with.   ",
    "               Use **/**/** to end at the BOTTOM of the ACITIVTY.LOG      ",
    "               Computer replaces a \"@\" with the CURRENT date.             ",
    "",
    "               {-O}   Follow with a D or T :                          ",
    "               {-O D} For Direct Screen output (Fastest)              ",
    "               {-O T} For BIOS output Routine  ( SLOW  )              ",
    "",
    "               [filename] If brackets are found then the file inside  ",
    "               is used for the output as a ASCII file.                ",
    "",
    "               {-U User's name} This field will narrow the search to  ",
    "               find only records with the \"User's name\" provided.     ",
    "               If this field is omitted then * (ALL NAMES) is defaulted.  ",
    "",
};

}  // namespace

void ShowUsage()
{
    // Through the character-by-character path, whatever "-O" asked for.
    Console.DirectWrites = false;
    for (const char* line : kUsageLines) {
        PutText(line);
        NewLine();
    }
}
