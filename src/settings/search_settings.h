// Search settings: the command line, its presets, today's date, the usage screen.
#pragma once
#include "common/bounded_text.h"

/// A report name's characters (of the locale; bytes in the C locale).
constexpr size_t kReportNameCharacters = 40;
/// A report name as typed: its characters, each of at most 4 bytes.
using ReportNameText = BoundedText<4 * kReportNameCharacters>;

/// The parsed command line; filled once at start-up, then read-only.
struct SearchSettings {
    BoundedText<12> FromDate;  // as typed, mm/dd/yy; "**/**/**" when open
    BoundedText<12> ToDate;
    BoundedText<2>  OutputMode;                  // "D" direct writes, "T" character by character
    ReportNameText  ReportName;                  // empty: screen mode
    BoundedText<23> UserName;                    // "*": every user
    BoundedText<12> FromKey;                     // yymmdd; "000000" when open
    BoundedText<12> ToKey;                       // yymmdd; "999999" when open
    bool            NameMatchesNothing = false;  // UserName holds a character no log byte stands for
};

extern SearchSettings   Settings;
extern BoundedText<200> CommandLine;  // the joined command line
extern BoundedText<10>  TodayText;    // mm/dd/yy
/// How the typed words hold their characters: as bytes that stand for
/// themselves (the C locale), in UTF-8, or in the locale's own 8-bit set.
/// Read as characters, the user name is matched and shown in code page 437
/// and the report name is cut at whole characters.
enum class TypedEncoding : uint8_t { Bytes, Utf8, Locale };
extern TypedEncoding CommandLineEncoding;
/// A user-name character that code page 437 lacks matches no log byte and
/// shows as "?" (Windows), rather than staying as its typed bytes (Unix).
extern bool UnknownCharactersMatchNothing;

/// The 76-byte banner line: program name, version and origin.
extern const char kBanner[77];

/// Sets TodayText from the local date.
void MakeTodayText();
/// Sets TodayText from a year, month and day.
void MakeTodayTextFrom(int year, int month, int day);
/// Fills Settings from the arguments (argv[1..argc-1]); for "?" or the whole
/// line "--help" it shows the usage screen instead, for the whole line
/// "--version" the version lines, and returns true: the run is then over.
bool ParseCommandLine(int argc, const char* const* argv);
/// Fills CommandLine only: the arguments split again at runs of blanks and
/// control bytes, joined with one blank around each, then the presets.
void JoinCommandLine(int argc, const char* const* argv);
/// Fills Settings from CommandLine (no usage check).
void ReadSettingsFromCommandLine();
/// Typed text (the words' bytes) in code page 437, as Cp437FromUtf8 makes
/// it, from UTF-8, the locale's character set or, in the C locale, bytes that
/// stand for themselves.
size_t Cp437FromTyped(const char* typed, size_t count, char* out, size_t room, char missing);
/// The bytes of the first characters of typed text, never part of one.
size_t TypedCharactersBytes(const char* typed, size_t count, size_t characters);
/// Hands OutputMode to the console's DirectWrites.
void ApplyOutputMode();
/// Writes the usage screen at the cursor.
void ShowUsage();
/// Writes the program's name and version, its copyright and its licence at
/// the cursor, one line each.
void ShowVersion();
