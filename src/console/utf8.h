// UTF-8 encoding, and decoding with one rule for every reader (the key decoder, the
// command line, the notice): shortest forms only, no surrogates, nothing
// past U+10FFFF.
#pragma once
#include <cstddef>
#include <cstdint>

/// The length in bytes (1-4) of the character that lead begins; 0 when no
/// character begins with it (a continuation byte, C0, C1, F5-FF).
int Utf8Length(uint8_t lead);
/// Whether byte may stand at place index (1-3) of the character that lead
/// begins: the place takes a continuation byte, and the second place only
/// one that keeps the form shortest, short of the surrogates and of
/// U+10FFFF.
bool Utf8Continues(uint8_t lead, int index, uint8_t byte);
/// The character that bytes begin with: its code point in *code_point;
/// returns its length in bytes, or 0 when the bytes begin no whole valid
/// character (then the first byte stands for itself).
size_t DecodeUtf8(const char* bytes, size_t count, uint32_t* code_point);
/// Writes code point u (below U+110000) in UTF-8 at out; returns the byte
/// count (1-4).
size_t EncodeUtf8(uint32_t u, char* out);
