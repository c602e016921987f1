// Text helpers shared by the collectors.
#pragma once

#include <cstddef>

struct cJSON;

// Room for the longest byte-size text (a count just below 2^64 in GB) and
// its terminator, with margin.
constexpr size_t kByteSizeTextSize = 32;

// Renders a byte count as "%.0f B", "%.2f KB", "%.2f MB" or "%.2f GB" write it
// under the C locale, whatever locale the host has set.
char* FormatByteSize(char (&buffer)[kByteSizeTextSize], double bytes);

// Adds `key` as a string member holding FormatByteSize of `bytes`.
void AddByteSizeString(cJSON* object, const char* key, double bytes);

// Converts UTF-16 text to the ANSI code page into at most `size` bytes of
// `destination`. When the whole text does not fit with a terminator, it is
// shortened at a character boundary; whatever is written is terminated.
char* WideToAnsi(char* destination, const wchar_t* source, int size);

// Adds `key` as a string member holding the ANSI form of UTF-16 `text`, whole,
// through a zero-filled buffer of the bytes the conversion needs and one more.
// Absent when memory runs out.
void AddAnsiStringFromWide(cJSON* object, const char* key, const wchar_t* text);
