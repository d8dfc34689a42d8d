// How the system's texts (the command line's words) are encoded, and how the
// locale writes text for the user, from the platform's back end.
#pragma once
#include <cstddef>
#include <cstdint>

/// One character as the locale's character set writes it.
struct LocaleBytes {
    char    Bytes[3];
    uint8_t Length = 0;  // 0: the set lacks the character
};

/// True when the command line's words arrive in UTF-8 (the locale's encoding).
bool CommandLineIsUtf8();
/// One character of the command line's words as the locale's character set
/// reads it.
struct LocaleCharacter {
    uint32_t CodePoint;  // kNoCodePoint: a byte that begins no character, alone
    uint8_t  Width;      // its bytes
};
constexpr uint32_t kNoCodePoint = 0xFFFFFFFF;
/// True when the words arrive in a character set of the locale other than
/// UTF-8 that has characters beyond ASCII (ISO-8859-1, say), to be read
/// through it; false in the C locale, where each byte stands for itself.
bool CommandLineIsInLocale();
/// Reads count bytes of the words as characters of the locale's character
/// set, at most room of them; returns how many.
size_t DecodeInLocale(const char* text, size_t count, LocaleCharacter* out, size_t room);
/// True when a user-name character that code page 437 lacks stands for no
/// byte of the log, so that the name matches no record (Windows, where the
/// words are typed as characters); false when it is kept as its typed bytes,
/// which the log may hold (Unix).
bool UnknownNameCharactersMatchNothing();
/// True when text for the user to read (a terminal, a pipe) may be UTF-8:
/// the locale's character set is. Else only what EncodeInLocale gives and
/// ASCII go out.
bool LocaleIsUtf8();
/// Writes each of count code points as the locale's character set, which is
/// not UTF-8, has it for the user's terminal: a character it lacks, or one
/// that would need more than 3 bytes, a control code or a byte from 0x80 to
/// 0x9F (a control to a terminal of 8-bit characters), gets the length 0.
void EncodeInLocale(const uint32_t* code_points, size_t count, LocaleBytes* out);
