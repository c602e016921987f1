// UTF-16 text and UTF-8 bytes, both ways, for the tests and their helper
// programs: no test framework, so that a stand-in DLL can link it too.
#pragma once

#include <string>

// Through the platform's conversion; "" for an empty text.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

// A whole file's bytes, "" when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);
