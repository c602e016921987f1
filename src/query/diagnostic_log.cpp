#include "query/diagnostic_log.h"

#include <cstdarg>

#include "query/query_platform.h"

FILE* DiagnosticLog = nullptr;

void OpenDiagnosticLog() {
  CloseDiagnosticLog();  // a stream still open is closed, never dropped
  DiagnosticLog = query_platform::OpenLogFile(kDiagnosticLogName, "a");
}

void CloseDiagnosticLog() {
  if (DiagnosticLog == nullptr) return;
  query_platform::CloseLogFile(DiagnosticLog);
  DiagnosticLog = nullptr;
}

void LogLine(const char* format, ...) {
  if (DiagnosticLog == nullptr) return;
  va_list args;
  va_start(args, format);
  vfprintf(DiagnosticLog, format, args);
  va_end(args);
}
