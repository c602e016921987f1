#include "process/processor_count.h"

#include "process/process_platform.h"

DWORD CountActiveProcessors() {
  SYSTEM_INFO native = {};
  process_platform::GetNativeSystemInfo(&native);
  DWORD allGroups = process_platform::GetActiveProcessorCount(kAllProcessorGroups);
  DWORD count = allGroups > native.dwNumberOfProcessors ? allGroups : native.dwNumberOfProcessors;
  return count != 0 ? count : 1;  // never divide by zero on a platform that reports none
}
