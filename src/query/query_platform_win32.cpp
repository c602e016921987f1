#include "query/query_platform.h"

namespace query_platform {

clock_t Clock() { return clock(); }

FILE* OpenLogFile(const char* name, const char* mode) { return fopen(name, mode); }

void GetLocalTime(SYSTEMTIME* now) { ::GetLocalTime(now); }

}  // namespace query_platform
