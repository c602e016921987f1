// UTF-16 text as UTF-8, for the host programs that print reports: the
// redaction's conversion (redaction_text.h), for NUL-terminated text.
#pragma once

#include <string>

#include "redaction_text.h"

inline std::string ToUtf8(const wchar_t* text) { return Utf8FromWide(text); }
