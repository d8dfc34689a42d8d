// Activity log, published: the columns of a record's two lines, and the
// selected records' lines where they lie, for those who put a record's texts
// together straight from its lines (the report).
#pragma once
#include <cstddef>
#include <cstdint>
#include "activitylog/activity_log.h"

/// A field's columns on a record line: the first (1-based) and how many.
struct LineColumns {
    size_t First;
    size_t Width;
    /// The field's first byte, 0-based.
    constexpr size_t Offset() const { return First - 1; }
    /// The line length up to the field's last column.
    constexpr size_t End() const { return First - 1 + Width; }
};

/// The first line of a record.
inline constexpr LineColumns kAnsiFlagColumns { 1, 1 };    // "Y" or "N", which starts a record
inline constexpr LineColumns kLoginDateColumns { 3, 6 };   // yymmdd
inline constexpr LineColumns kLoginTimeColumns { 10, 4 };  // hhmm
inline constexpr LineColumns kSpeedColumns { 15, 2 };      // " L" marks a local login
inline constexpr LineColumns kKindColumns { 18, 1 };       // "-", "+" or "*"
inline constexpr LineColumns kNameColumns { 20, 23 };
/// The second line of a record.
inline constexpr LineColumns kLogoffDateColumns { 3, 6 };
inline constexpr LineColumns kLogoffTimeColumns { 10, 4 };

/// The flags of column 1 that start a record line.
inline constexpr char kAnsiYes = 'Y';
inline constexpr char kAnsiNo = 'N';

/// True when the byte c, a line's first, starts a record.
inline bool StartsRecord(char c) { return c == kAnsiYes || c == kAnsiNo; }

/// A record's kept line where it lies: Length bytes (at most 50) at Bytes,
/// and at least 50 bytes readable there, so a field can be taken with a
/// fixed-size copy whatever the line's length.
struct KeptLineAt {
    const char* Bytes = nullptr;
    uint8_t     Length = 0;
};

/// A selected record's lines where they lie, and the kind code that the
/// records in the window passed on the way to it carry over (0: none).
struct SelectedLines {
    KeptLineAt First;
    KeptLineAt Second;
    char       CarriedKind = 0;
};

/// Walks on to the next selected records, at most capacity of them, and
/// notes their lines in found; how many, 0 at the end of the log. The lines
/// lie in the reader's block, or, for a record that crossed a block's end
/// (which then comes alone), in the reader's copies: valid until the walk
/// goes on.
size_t ReadSelectedRecords(SelectedLines* found, size_t capacity);

/// Makes record, one that ReadSelectedRecords noted, the record the walk
/// stopped at, for DecodeSelectedRecord.
void StopAtRecord(const SelectedLines& record);
