// The diagnostic log's file name, a relative one: the file lies in the host
// process's current directory. The library appends to it (diagnostic_log.h);
// vantrel-query --html reads back what a call appended (tools/vantrel_query/html_report.cpp).
#pragma once

#define VANTREL_DIAGNOSTIC_LOG_NAME "device_log_debug.txt"

constexpr const char* kDiagnosticLogName = VANTREL_DIAGNOSTIC_LOG_NAME;
constexpr const wchar_t* kDiagnosticLogNameWide = L"" VANTREL_DIAGNOSTIC_LOG_NAME;
