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
    bool   Utf8 = true;  // glyphs in UTF-8; else (the locale takes none) as ASCII look-alikes
};
extern PlainStreamState PlainStream;

/// One byte, shown as its glyph (a 10 too: only SendStreamLineEnd ends a line).
void SendStreamByte(uint8_t c);
/// A line end; the whole line goes out.
void SendStreamLineEnd();
/// Sends what the stream holds.
void SendStream();
/// Forgets what the stream holds.
void ResetPlainStream();
