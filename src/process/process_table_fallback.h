// CPU usage of a process that cannot be opened, from the system process
// table (NtQuerySystemInformation, SystemProcessInformation).
#pragma once

#include <windows.h>

#include <cstdint>

// The table is read into a buffer of this size, without a retry when it
// does not fit (kept: the table serves only the processes that cannot be
// opened, and a table that does not fit costs their usage, which is then 0,
// never the section).
constexpr ULONG kProcessTableBytes = 0x20000;

// Sums kernel plus user time of `processId` and of every process in the
// table, sets `usage` to the share of the first in the second since the
// previous sums held in `thisProcessTime` and `allProcessesTime`, and stores
// the new sums there. A process no longer in the table gets a usage of 0.
// Returns 0, or -1 (nothing written) when the table cannot be read.
int QueryProcessTimesFallback(DWORD processId, uint64_t* thisProcessTime, uint64_t* allProcessesTime,
                              int32_t* usage);
