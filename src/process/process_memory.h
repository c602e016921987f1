// A process's memory figures, read through a handle the caller opened.
#pragma once

#include <windows.h>

#include "process/process_entry.h"

// Stores the working set and the page file usage in `record` when both
// GetProcessMemoryInfo and GetProcessIoCounters succeed; otherwise the
// record keeps what it had (0 from the snapshot). The I/O counters are read
// for that test alone and not reported (kept: without it, a process that
// refuses them would get memory figures where the report has always shown
// 0).
void ReadMemoryCounters(HANDLE process, ProcessEntry* record);
