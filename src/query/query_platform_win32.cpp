#include "query/query_platform.h"

#include <cstdlib>

namespace query_platform {

clock_t Clock() { return clock(); }

FILE* OpenLogFile(const char* name, const char* mode) { return fopen(name, mode); }

void CloseLogFile(FILE* file) { fclose(file); }

void GetLocalTime(SYSTEMTIME* now) { ::GetLocalTime(now); }

void* realloc(void* block, size_t size) { return std::realloc(block, size); }

void free(void* block) { std::free(block); }

void* malloc(size_t size) { return std::malloc(size); }

UINT GetSystemDirectoryW(wchar_t* buffer, UINT size) { return ::GetSystemDirectoryW(buffer, size); }

HMODULE LoadLibraryW(const wchar_t* path) { return ::LoadLibraryW(path); }

FARPROC GetProcAddress(HMODULE module, const char* name) { return ::GetProcAddress(module, name); }

BOOL FreeLibrary(HMODULE module) { return ::FreeLibrary(module); }

}  // namespace query_platform
