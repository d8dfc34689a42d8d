// The usage screen shown for "?" and "--help", the version lines for "--version".
#include "settings/search_settings.h"

#include <cstddef>
#include <iterator>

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

// The version as the banner and the package name it; the copyright and the
// licence as LICENSE has them.
const char* const kVersionLines[] = {
    "sesrv 1.35",
    "Copyright (c) 2026 The sesrv developers",
    "MIT License: free to use, change and pass on; without warranty of any kind.",
};

void PutLines(const char* const* lines, size_t count)
{
    // Through the character-by-character path, whatever "-O" asked for.
    Console.DirectWrites = false;
    for (size_t i = 0; i < count; ++i) {
        PutText(lines[i]);
        NewLine();
    }
}

}  // namespace

void ShowUsage() { PutLines(kUsageLines, std::size(kUsageLines)); }

void ShowVersion() { PutLines(kVersionLines, std::size(kVersionLines)); }
