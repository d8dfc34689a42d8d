// The record loop as it reads in plain words, line by line: each line read,
// a record start's second line, its date key compared as text, the record in
// the window decoded and its name tested. The walk must select what this
// selects; the tests and benchmarks hold it against the walk.
#pragma once
#include <cstring>

#include "activitylog/record_lines.h"

/// True when the line starts a record ("Y" or "N" in its first column).
inline bool IsRecordStart(const LogLine& line) { return line.Length != 0 && StartsRecord(line.Chars[0]); }

/// The date key of a record's kept first line (kLoginDateColumns).
inline BoundedText<6> RecordDateKey(const KeptLine& first)
{
    BoundedText<6> key;
    StoreSlice(key, first, static_cast<int>(kLoginDateColumns.First),
               static_cast<int>(kLoginDateColumns.Width));
    return key;
}

/// True when the record just decoded has the name user_name ("*" matches all).
inline bool NameSelected(const BoundedText<23>& user_name)
{
    // A lone "*" is replaced by the record's own name, which always matches.
    if (user_name.Length == 1 && user_name.Chars[0] == '*') return true;
    const BoundedText<23>& name = Record.Name;
    return user_name.Length == name.Length && std::memcmp(user_name.Chars, name.Chars, name.Length) == 0;
}

/// Byte-wise unsigned comparison, as date keys compare; a prefix is
/// smaller. <0, 0 or >0.
template <size_t N, size_t M>
int Compare(const BoundedText<N>& a, const BoundedText<M>& b)
{
    size_t common = a.Length < b.Length ? a.Length : b.Length;
    int    c = common ? std::memcmp(a.Chars, b.Chars, common) : 0;
    if (c != 0) return c;
    return static_cast<int>(a.Length) - static_cast<int>(b.Length);
}

/// The next record found line by line: ReadLogLine, and for a record start
/// its second line with ReadSecondLine, each kept line cut to 50 bytes.
inline bool NextRecordLineByLine(KeptLine& first, KeptLine& second)
{
    while (!AtEndOfLog()) {
        LogLine line = ReadLogLine();
        if (!IsRecordStart(line)) continue;
        Store(first, line);
        Store(second, ReadSecondLine());
        return true;
    }
    return false;
}
