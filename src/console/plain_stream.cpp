// The plain stream's line buffer.
#include "plain_stream.h"

#include "cp437.h"
#include "device.h"

// Glyphs gather in one shared buffer, handed to the back end at a line end or when room runs
// short.
PlainStreamState PlainStream;

void SendStreamByte(uint8_t c)
{
    PlainStreamState& s = PlainStream;
    // A glyph takes up to 3 bytes: at 4093 held it still fits, at 4094 the buffer goes out first.
    if (s.Length + 3 > sizeof s.Bytes) SendStream();
    s.Length += AppendGlyph(c, s.Bytes + s.Length, s.Utf8);
}

void SendStreamLineEnd()
{
    PlainStreamState& s = PlainStream;
    if (s.Length + 1 > sizeof s.Bytes) SendStream();
    s.Bytes[s.Length++] = '\n';
    SendStream();  // whole lines go out as they are ended
}

void SendStream()
{
    size_t length = PlainStream.Length;
    // Emptied before the send, so a nested call finds nothing to send twice.
    PlainStream.Length = 0;
    if (length != 0) SendStreamBytes(PlainStream.Bytes, length);
}

void ResetPlainStream() { PlainStream.Length = 0; }
