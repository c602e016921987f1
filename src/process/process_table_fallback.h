// CPU usage of a process that cannot be opened, from the system process
// table (NtQuerySystemInformation, SystemProcessInformation).
#pragma once

#include <windows.h>

#include <cstdint>

// The table is first asked for into this many bytes. A table that does not
// fit answers STATUS_INFO_LENGTH_MISMATCH with the length it needs (a desktop
// of 200 processes needs 200 to 300 KB), and it is asked again into that
// length with room for what starts in between, at most kProcessTableAttempts
// times and never beyond kMaxProcessTableBytes (a table larger than that
// costs the usage of the processes read through it, which is then 0, never
// the section).
constexpr ULONG kFirstProcessTableBytes = 0x20000;
constexpr ULONG kMaxProcessTableBytes = 0x4000000;  // 64 MiB
constexpr int kProcessTableAttempts = 8;

// Sums kernel plus user time of `processId` and of every process in the
// table, sets `usage` to the share of the first in the second since the
// previous sums held in `thisProcessTime` and `allProcessesTime`, stores the
// new sums there and the process's creation time in `creationTime` (0 when
// it is not listed). A process no longer in the table gets a usage of 0.
// Returns 0, or -1 (nothing written) when the table cannot be read.
int QueryProcessTimesFallback(DWORD processId, uint64_t* thisProcessTime, uint64_t* allProcessesTime,
                              int32_t* usage, uint64_t* creationTime);
