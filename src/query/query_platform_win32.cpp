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

}  // namespace query_platform
