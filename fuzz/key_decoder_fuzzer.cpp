// Key-decoder fuzzing: keys typed with the terminal's answers (cursor
// position, background colour) at random places between them, read back as
// PC key codes. No crash and no hang; no answer becomes a key, and every key
// typed comes out once, in order.
//
// Input: a mode byte, then instructions. Mode bit 0 clear: each instruction
// byte types one key from a table (with a gap after a lone Esc, as a person
// types it), or an answer, its numbers from the bytes after it; the keys read
// must equal the keys typed. Bit 0 set: the bytes are typed as they stand and
// only need to be read to their end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/device.h"
#include "fakes/fake_terminal.h"
#include "platform/unix/terminal.h"

namespace {

struct KeyToken {
    const char* Bytes;
    int         Code;
    int         Scan;
};

const KeyToken kKeys[] = {
    { "q", 'q', 0 },
    { "R", 'R', 0 },
    { "[", '[', 0 },
    { ";", ';', 0 },
    { "1", '1', 0 },
    { "\r", 13, 0 },
    { "\x7f", 8, 0 },
    { "\x1b[A", 0, 72 },
    { "\x1bOB", 0, 80 },
    { "\x1b[6~", 0, 81 },
    { "\x1b[1;5D", 0, 115 },
    { "\x1bOP", 0, 59 },
    { "\x1bOR", 0, 61 },
    { "\x1b[[A", 0, 59 },
    { "\x1b[21;3~", 0, 113 },
    { "\x1b[Z", 0, 15 },
    { "\x1bq", 0, 16 },
    { "\xc3\xa9", 130, 0 },
    { "\xe2\x82\xac", '?', 0 },
    { "\xe9", 0xE9, 0 },  // a byte that is no UTF-8: a key of its own, and the next key counts
    { "\xc1", 0xC1, 0 },  // the lead of an overlong form
    { "\x1b", 27, 0 },
};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

// Typed bytes, and the gaps in time between some of them: a read with a
// timeout at a gap always ends without a byte, one without waits it out.
std::string       Stream;
std::vector<bool> GapBefore;
size_t            Served = 0;

int FuzzReadByte(unsigned char* out, int timeout_ms)
{
    if (Served == Stream.size()) return timeout_ms < 0 ? kNoKeyboard : kNoByte;
    if (GapBefore[Served] && timeout_ms >= 0) return kNoByte;
    *out = static_cast<unsigned char>(Stream[Served++]);
    return 0;
}

int NoWrite(const char*, size_t) { return 0; }

std::string Number(uint8_t b) { return std::to_string(1 + b % 200); }

[[noreturn]] void Fail(const char* what, size_t at)
{
    std::fprintf(stderr, "key_decoder_fuzzer: %s at key %zu\n", what, at);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    UseFakeTerminal(false);
    Terminal.Write = NoWrite;
    Terminal.ReadByte = FuzzReadByte;
    Stream.clear();
    std::vector<size_t> gaps;
    Served = 0;
    std::vector<KeyToken> typed;
    const bool            raw = (mode & 1) != 0;
    if (raw) {
        Stream.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        for (size_t i = 1; i < size; ++i) {
            uint8_t b = data[i];
            if (b < 200) {
                const KeyToken& k = kKeys[b % kKeyCount];
                Stream += k.Bytes;
                typed.push_back(k);
                // Esc alone stands apart in time from what follows.
                if (k.Bytes[0] == 0x1b && k.Bytes[1] == '\0') gaps.push_back(Stream.size());
            } else if (b < 230) {
                uint8_t r = i + 1 < size ? data[++i] : 0, c = i + 1 < size ? data[++i] : 0;
                Stream += "\x1b[" + Number(r) + ";" + Number(c) + "R";
            } else {
                static const char* const kColours[] = { "0000/0000/0000", "ffff/ffff/ffff",
                                                        "1e1e/1e1e/2e2e" };
                Stream += std::string("\x1b]11;rgb:") + kColours[b % 3] + (b % 2 ? "\a" : "\x1b\\");
            }
        }
    }
    GapBefore.assign(Stream.size() + 1, false);
    for (size_t at : gaps) GapBefore[at] = true;
    size_t got = 0;
    // Every key read takes at least one byte, so this ends.
    for (size_t reads = 0; reads <= Stream.size() + 1; ++reads) {
        Key k = ReadKey();
        if (k.NoKeyboard) break;
        if (raw) continue;
        if (got == typed.size()) Fail("a key read that was never typed", got);
        if (k.Code != typed[got].Code || k.Scan != typed[got].Scan) Fail("a key read other than typed", got);
        ++got;
    }
    if (!raw && got != typed.size()) Fail("a typed key never read", got);
    UseSystemTerminal();
    return 0;
}
