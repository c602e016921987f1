// The query's platform seam: the runtime clock, the log file and the local
// time. The DLL links query_platform_win32.cpp; tests link a fake.
#pragma once

#include <windows.h>
#include <cstdio>
#include <ctime>

namespace query_platform {

// The runtime library's clock(): milliseconds on the target platform.
clock_t Clock();
// fopen() of the diagnostic log; null when it cannot be opened.
FILE* OpenLogFile(const char* name, const char* mode);
void GetLocalTime(SYSTEMTIME* now);

}  // namespace query_platform
