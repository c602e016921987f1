// Text helpers of vantrel-query --redact: hex digits, and a report string's
// content (UTF-8 with JSON escapes) read into UTF-16 and written back as the
// report printer writes it. The conversions are the platform's (CP_UTF8).
#pragma once

#include <cstddef>
#include <string>

// The value of a hex digit, -1 for any other character.
int HexDigitValue(wchar_t c);

// UTF-8 as UTF-16; a byte of no well-formed sequence reads as U+FFFD.
std::wstring WideFromUtf8(const char* text, size_t length);

// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(const std::wstring& text);

// The value of a JSON string's content, between its quotes.
std::wstring DecodeJsonString(const char* text, size_t length);

// A string's content as the report printer escapes it (quote, backslash and
// control characters; nothing else), in UTF-8.
std::string EncodeJsonString(const std::wstring& text);

std::wstring Widened(const std::string& ascii);
