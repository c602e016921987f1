#include "process/process_memory.h"

#include "process/process_platform.h"

// Eight SIZE_T counters: 40 bytes in 32-bit processes, 72 in 64-bit ones.
static_assert(sizeof(PROCESS_MEMORY_COUNTERS) == (sizeof(void*) == 8 ? 72 : 40), "PROCESS_MEMORY_COUNTERS");

void ReadMemoryCounters(HANDLE process, ProcessEntry* record) {
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  IO_COUNTERS io = {};
  if (process_platform::GetProcessMemoryInfo(process, &memory, sizeof memory) &&
      process_platform::GetProcessIoCounters(process, &io)) {
    record->workingSet = memory.WorkingSetSize;
    record->pagefileUsage = memory.PagefileUsage;
  }
}
