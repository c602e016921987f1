// Test helpers over report text.
#pragma once

#include <string>
#include <vector>

#include "utf16_text.h"

struct cJSON;

// The report text of a tree, exactly as the report printer writes it.
std::string PrintedText(const cJSON* item);

// UTF-16 to the ANSI code page and back, through the platform's conversion.
std::string ToAnsi(const std::wstring& text);
std::wstring FromAnsi(const std::string& text);

// Parses a returned UTF-16 report; null when it is not valid JSON. The caller
// deletes the tree.
cJSON* ParseReport(const wchar_t* report);

// A whole file's bytes, "" when it cannot be read: ReadFileBytes of
// utf16_text.h, for a path in the ANSI code page.
std::string ReadFileBytes(const std::string& path);

// The lines of a file written in text mode (each ending in CR LF), without
// their ends; a last line without CR LF comes back marked "<no CR LF>".
std::vector<std::string> LogFileLines(const std::string& path);
