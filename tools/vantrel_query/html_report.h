// vantrel-query --html FILE: the report viewer (dist/vantrel-report.html, assembled from viewer/)
// with one call's report and that call's block of the diagnostic log
// embedded, as one file a customer can send.
#pragma once

#include <cstdint>
#include <string>

// The size in bytes of the diagnostic log in the current directory (0 when
// there is none): read before the call whose block is wanted.
uint64_t DiagnosticLogSize();

// What the diagnostic log gained after `start` bytes, converted from the ANSI
// code page to UTF-8; the whole file when it has shrunk since (replaced).
std::string DiagnosticLogSince(uint64_t start);

// The viewer page with the report (UTF-8 JSON) and the log block (UTF-8)
// embedded; "" when the viewer lacks its two slots.
std::string BuildHtmlReport(const std::string& reportUtf8, const std::string& logUtf8);
