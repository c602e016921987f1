// The diagnostic log: one library-wide stream, open only during a call.
#pragma once

#include <cstdio>

#include "query/diagnostic_log_name.h"

extern FILE* DiagnosticLog;

// Opens the log for appending in the current directory (closing first a
// stream still open); leaves the handle null when that fails, which silences
// every line of the call.
void OpenDiagnosticLog();
// Closes the stream, if one is open, and clears the handle.
void CloseDiagnosticLog();

// One formatted write, only while the log is open.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
