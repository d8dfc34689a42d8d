// Code page 437: each byte's glyph as a Unicode code point, as UTF-8, as the
// locale's character set has it, and as ASCII or the DEC line-drawing set for
// what a terminal that takes no UTF-8 lacks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/system_text.h"

/// The Unicode code point of the glyph of byte c (0 shows as a blank).
uint32_t GlyphCodePoint(uint8_t c);
/// Writes the UTF-8 bytes of byte c's glyph to out (room for 3); returns their count.
size_t AppendGlyphUtf8(uint8_t c, char* out);
/// A printable ASCII character (32-126) that looks like byte c's glyph.
char AsciiLookAlike(uint8_t c);
/// The DEC special graphics character (96-126) that draws byte c's glyph,
/// or 0 when the set has none: a terminal's line-drawing set, for the frame.
char DecGraphicsFor(uint8_t c);
/// Notes, once at start-up, how the locale's character set writes each
/// glyph; until then it is taken to have none beyond ASCII.
void MakeLocaleGlyphs();
/// Writes byte c's glyph as the locale's character set has it (room for 3)
/// and returns the byte count, or 0 where the set lacks it: never a control
/// code, nor a byte from 0x80 to 0x9F.
size_t AppendLocaleGlyph(uint8_t c, char* out);
/// Writes byte c's glyph in UTF-8, or when utf8 is false as the locale has
/// it or else as its ASCII look-alike (room for 3); returns the byte count.
size_t AppendGlyph(uint8_t c, char* out, bool utf8);
/// The byte whose glyph is code point u, or -1 when code page 437 has none.
int Cp437FromCodePoint(uint32_t u);
/// UTF-8 text in code page 437: each character that code page 437 has as a
/// printable byte becomes that byte (never a control code, whose picture a
/// typed character may be); any other character, and each byte that is no
/// valid UTF-8, becomes missing, or stays as it stands when missing is 0.
/// Stops before the first character that does not fit in room bytes;
/// returns the bytes written to out.
size_t Cp437FromUtf8(const char* utf8, size_t count, char* out, size_t room, char missing);
/// The same for text already read as characters of the locale's character
/// set: count of them, over the bytes of text.
size_t Cp437FromCharacters(const char* text, const LocaleCharacter* characters, size_t count, char* out,
                           size_t room, char missing);
