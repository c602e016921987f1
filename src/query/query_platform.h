// The query's platform seam: the runtime clock, the log file, the local
// time, the memory of the printed report and of its fitting, and ntdll of the
// system folder for the true Windows version. The DLL links
// query_platform_win32.cpp; tests link a fake.
#pragma once

#include <windows.h>
#include <cstddef>
#include <cstdio>
#include <ctime>

namespace query_platform {

// The runtime library's clock(): milliseconds on the target platform.
clock_t Clock();
// fopen() of the diagnostic log; null when it cannot be opened.
FILE* OpenLogFile(const char* name, const char* mode);
// fclose() of the stream OpenLogFile gave.
void CloseLogFile(FILE* file);
void GetLocalTime(SYSTEMTIME* now);
// The runtime's realloc and free, for the growing text of the report printer.
void* realloc(void* block, size_t size);
void free(void* block);
// The runtime's malloc, for the offered lists and the report fitting's
// figures; given back with free.
void* malloc(size_t size);

// ntdll.dll by its full path, and RtlGetVersion looked up in it.
UINT GetSystemDirectoryW(wchar_t* buffer, UINT size);
HMODULE LoadLibraryW(const wchar_t* path);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);

}  // namespace query_platform
