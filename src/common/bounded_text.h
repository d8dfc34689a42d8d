// Bounded texts: fixed-capacity 8-bit strings with 1-based slicing and search.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

/// A text of at most N bytes; storing a longer value keeps its leading bytes.
template <size_t N>
struct BoundedText {
    static_assert(N >= 1 && N <= 255);
    uint8_t Length = 0;
    char    Chars[N] = {};
};

/// The widest text; slices and working values use it.
using Text = BoundedText<255>;

/// Replaces t with the first count bytes of bytes, cut to N.
template <size_t N>
void Store(BoundedText<N>& t, const char* bytes, size_t count)
{
    if (count > N) count = N;
    std::memcpy(t.Chars, bytes, count);
    t.Length = static_cast<uint8_t>(count);
}

/// Replaces t with a NUL-terminated value, cut to N.
template <size_t N>
void Store(BoundedText<N>& t, const char* value)
{
    Store(t, value, std::strlen(value));
}

/// Replaces t with another text's bytes, cut to N.
template <size_t N, size_t M>
void Store(BoundedText<N>& t, const BoundedText<M>& value)
{
    Store(t, value.Chars, value.Length);
}

/// Appends bytes to t; what does not fit is dropped. Byte by byte, since
/// the decoder puts many pieces of one to six bytes together this way and a
/// call per piece would cost more than the piece.
template <size_t N>
void Append(BoundedText<N>& t, const char* bytes, size_t count)
{
    size_t length = t.Length;  // kept in a register: a char store may alias Length
    if (count > N - length) count = N - length;
    for (size_t k = 0; k < count; ++k) t.Chars[length++] = bytes[k];
    t.Length = static_cast<uint8_t>(length);
}

/// Appends one byte to t, unless t is full.
template <size_t N>
void AppendChar(BoundedText<N>& t, char c)
{
    if (t.Length < N) t.Chars[t.Length++] = c;
}

/// Replaces t with exactly the characters of a literal, as " am " or "YES".
template <size_t N, size_t M>
void StoreChars(BoundedText<N>& t, const char (&chars)[M])
{
    static_assert(M - 1 <= N);
    std::memcpy(t.Chars, chars, M - 1);
    t.Length = M - 1;
}

/// Appends a NUL-terminated value to t; what does not fit is dropped.
template <size_t N>
void Append(BoundedText<N>& t, const char* value)
{
    Append(t, value, std::strlen(value));
}

/// Appends another text to t; what does not fit is dropped.
template <size_t N, size_t M>
void Append(BoundedText<N>& t, const BoundedText<M>& value)
{
    Append(t, value.Chars, value.Length);
}

/// The bytes of t from position i (1-based) on, at most n of them; i below 1
/// counts as 1, and the result is empty past the end or for n of 0 or less.
template <size_t N>
Text Slice(const BoundedText<N>& t, int i, int n)
{
    Text out;
    if (i < 1) i = 1;
    if (n <= 0 || i > t.Length) return out;
    int available = t.Length - i + 1;
    Store(out, t.Chars + (i - 1), static_cast<size_t>(n < available ? n : available));
    return out;
}

/// Slice(source, i, n) appended to t, without a full-width temporary.
template <size_t N, size_t M>
void AppendSlice(BoundedText<N>& t, const BoundedText<M>& source, int i, int n)
{
    if (i < 1) i = 1;
    if (n <= 0 || i > source.Length) return;
    size_t available = source.Length - static_cast<size_t>(i) + 1;
    size_t count = static_cast<size_t>(n) < available ? static_cast<size_t>(n) : available;
    Append(t, source.Chars + (i - 1), count);
}

/// Slice(source, i, n) stored in t, without a full-width temporary.
template <size_t N, size_t M>
void StoreSlice(BoundedText<N>& t, const BoundedText<M>& source, int i, int n)
{
    t.Length = 0;
    AppendSlice(t, source, i, n);
}

/// Position (1-based) of the first occurrence of marker in t, or 0.
template <size_t N>
int Find(const char* marker, const BoundedText<N>& t)
{
    size_t m = std::strlen(marker);
    if (m == 0 || m > t.Length) return 0;
    for (size_t i = 0; i + m <= t.Length; ++i)
        if (std::memcmp(t.Chars + i, marker, m) == 0) return static_cast<int>(i + 1);
    return 0;
}

/// True when t holds the byte c anywhere.
template <size_t N>
bool Contains(const BoundedText<N>& t, char c)
{
    return t.Length != 0 && std::memchr(t.Chars, c, t.Length) != nullptr;
}

/// Same length and the same bytes.
template <size_t N, size_t M>
bool Equal(const BoundedText<N>& a, const BoundedText<M>& b)
{
    return a.Length == b.Length && std::memcmp(a.Chars, b.Chars, a.Length) == 0;
}

/// Same length and bytes as a NUL-terminated value.
template <size_t N>
bool Equal(const BoundedText<N>& a, const char* value)
{
    size_t n = std::strlen(value);
    return a.Length == n && std::memcmp(a.Chars, value, n) == 0;
}

/// The text as a std::string, for tests and diagnostics.
template <size_t N>
std::string AsString(const BoundedText<N>& t)
{
    return std::string(t.Chars, t.Length);
}
