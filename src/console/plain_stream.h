// The plain stream: the console's output as lines of UTF-8 text, when the
// device takes no cells (standard output is a pipe or a file). Whole lines
// go out through the back end's SendStreamBytes.
#pragma once
#include <cstddef>
#include <cstdint>

/// What the plain stream holds of the line being written.
struct PlainStreamState {
    char   Bytes[4096];
    size_t Length = 0;
};
extern PlainStreamState PlainStream;

/// One byte, shown as its glyph, or '\n'; whole lines go out.
void SendStreamByte(uint8_t c);
/// Sends what the stream holds.
void SendStream();
/// Forgets what the stream holds.
void ResetPlainStream();
