// Activity log, inside: the line-by-line reading, the record tests that the
// walk makes on the bytes in place (inline, since the walk takes the date
// test of every record of the log), and the pieces of decoding. For the
// activity log's own files, its tests and benchmarks; the report takes what
// it needs from record_layout.h.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include "activitylog/activity_log.h"
#include "activitylog/record_layout.h"

/// True when the next byte is a Ctrl-Z or the file is exhausted.
bool AtEndOfLog();
/// The next line (first 80 bytes), moving past its line end.
LogLine ReadLogLine();
/// The next line (first 80 bytes), leaving its line end (and any rest) unread.
LogLine ReadSecondLine();

/// A date key (at most 6 bytes) as a number that orders as the text does:
/// byte by byte, unsigned, a prefix before the keys it begins.
inline uint64_t DateKeyOrder(const BoundedText<12>& key)
{
    uint64_t order = 0;
    for (size_t i = 0; i < 6; ++i)
        order = order << 8 | static_cast<uint8_t>(i < key.Length ? key.Chars[i] : 0);
    // The bytes from the top down, then zeros, then the length.
    return order << 16 | (key.Length < 6 ? key.Length : 6u);
}

/// Of a line of each kept length: which of the bytes from the date's first
/// column on a date key keeps (at most 6, none past the line's end) and how many.
struct DateKeyCut {
    uint64_t Keep;
    uint64_t Length;
};

constexpr std::array<DateKeyCut, 51> MakeDateKeyCuts()
{
    std::array<DateKeyCut, 51> cuts = {};
    for (size_t length = 0; length < cuts.size(); ++length) {
        size_t key = length > 2 ? length - 2 : 0;
        if (key > 6) key = 6;
        cuts[length].Keep = key == 0 ? 0 : ~uint64_t { 0 } << (64 - 8 * key);
        cuts[length].Length = key;
    }
    return cuts;
}

inline constexpr std::array<DateKeyCut, 51> kDateKeyCuts = MakeDateKeyCuts();

/// DateKeyOrder of the date key (kLoginDateColumns) of a record's kept first
/// line, given as its bytes and its kept length (at most 50); at least 10
/// bytes must be readable. Inline, since the walk takes it for every record
/// of the log, and taken as one load, cut by a table rather than by branches.
inline uint64_t LineDateOrder(const char* first, size_t length)
{
    static_assert(kLoginDateColumns.Offset() == 2 && kLoginDateColumns.Width == 6,
                  "the cuts keep the bytes from column 3 on");
    uint64_t columns;  // the date's columns and the two after them
    std::memcpy(&columns, first + kLoginDateColumns.Offset(), sizeof(columns));
    if constexpr (std::endian::native == std::endian::little) columns = __builtin_bswap64(columns);
    // What lies past the line's end is not part of the key.
    const DateKeyCut& cut = kDateKeyCuts[length < 50 ? length : 50];
    return (columns & cut.Keep) | cut.Length;
}

/// True for the kind codes that set the kind text; any other keeps the text
/// of the record decoded before.
inline bool KnownKindCode(char code)
{
    // "*", "+" and "-" are bits 0, 1 and 3 from "*" on: one test, no branch
    // to guess wrong for a log whose kinds come in any order.
    unsigned offset = static_cast<unsigned char>(code) - unsigned { '*' };
    return (offset < 4) & ((0xBu >> (offset & 3)) & 1u);
}
/// The 12-hour text and suffix of a raw hhmm time.
void TwelveHourTime(const BoundedText<12>& hhmm, BoundedText<6>& time_text, BoundedText<4>& am_pm);

/// A user name made ready for the name test on lines in place: its bytes as
/// three words of 8, with masks that keep only the name's bytes.
struct NamePattern {
    bool     AnyName = false;  // a lone "*"
    size_t   Length = 0;
    uint64_t Words[3] = {};
    uint64_t Masks[3] = {};
};

/// The pattern of user_name; one that matches_nothing has a length that no
/// name in the log has.
inline NamePattern MakeNamePattern(const BoundedText<23>& user_name, bool matches_nothing = false)
{
    NamePattern p;
    p.AnyName = !matches_nothing && user_name.Length == 1 && user_name.Chars[0] == '*';
    p.Length = matches_nothing ? sizeof user_name.Chars + 1 : user_name.Length;
    char bytes[24] = {}, masks[24] = {};
    std::memcpy(bytes, user_name.Chars, user_name.Length);
    std::memset(masks, 0xFF, user_name.Length);
    std::memcpy(p.Words, bytes, sizeof(p.Words));
    std::memcpy(p.Masks, masks, sizeof(p.Masks));
    return p;
}

/// True when the record whose kept first line this is has the name of the
/// pattern (kNameColumns; a lone "*" matches every name), without decoding
/// it. At least 43 bytes must be readable.
inline bool LineNameSelected(const char* first, size_t length, const NamePattern& user_name)
{
    constexpr size_t kAt = kNameColumns.Offset();
    static_assert(kNameColumns.Width <= sizeof(user_name.Words), "three words hold the name");
    if (user_name.AnyName) return true;
    size_t name_length = length > kAt ? length - kAt : 0;
    if (name_length > kNameColumns.Width) name_length = kNameColumns.Width;
    // The length and the first 8 bytes together, the bytes past the name's
    // length masked out: nearly every other name differs there.
    uint64_t head, middle, tail;
    std::memcpy(&head, first + kAt, sizeof(head));
    if ((((head ^ user_name.Words[0]) & user_name.Masks[0]) | (name_length ^ user_name.Length)) != 0)
        return false;
    std::memcpy(&middle, first + kAt + 8, sizeof(middle));
    std::memcpy(&tail, first + kAt + 16, sizeof(tail));
    return (((middle ^ user_name.Words[1]) & user_name.Masks[1]) |
            ((tail ^ user_name.Words[2]) & user_name.Masks[2])) == 0;
}

/// What the walk selects: the date window, from (inclusive) to (exclusive)
/// as DateKeyOrder values, and the user name.
struct RecordSelection {
    uint64_t    FromOrder = 0;
    uint64_t    ToOrder = 0;
    NamePattern UserName;
};

/// The walk's selection, as SelectRecords made it.
extern RecordSelection Selection;

/// The lines of the record the walk stopped at, and the kind code that the
/// records in the window passed on the way there carry over (0: none), as
/// StopAtRecord made them.
extern SelectedLines StoppedRecord;
