// CPU times and memory figures of a process that cannot be opened, from the
// system process table (NtQuerySystemInformation, SystemProcessInformation).
#pragma once

#include <windows.h>

#include <cstddef>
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

// One reading of the table, shared by every process of a sampling pass that
// needs it: read on the first lookup, kept until ReleaseProcessTable. A
// table that cannot be read is not asked again before the release either.
// Zero-initialised it is unread.
struct ProcessTable {
  unsigned char* entries;  // on the process heap; null when unread or unreadable
  size_t bytes;
  uint64_t allProcessesTime;  // kernel plus user time of every listed process
  bool asked;
};

// What the table holds of one process. The memory figures are the ones
// GetProcessMemoryInfo gives under the same names (the kernel fills both from
// the same counters, in bytes): WorkingSetSize and PagefileUsage (the
// committed private memory).
struct TableProcess {
  uint64_t creationTime;  // 0 when it is not listed
  uint64_t workingSet;
  uint64_t pagefileUsage;
  bool listed;
};

// Looks `processId` up in `table` (reading it first when this is the pass's
// first lookup), sets `usage` to its share of kernel plus user time in that
// of every process since the previous sums held in `thisProcessTime` and
// `allProcessesTime`, stores the new sums there and what the table holds of
// the process in `found`. A process no longer in the table gets a usage of 0.
// Returns 0, or -1 (nothing written) when the table cannot be read.
int QueryProcessTimesFallback(ProcessTable* table, DWORD processId, uint64_t* thisProcessTime,
                              uint64_t* allProcessesTime, int32_t* usage, TableProcess* found);

// Frees the reading; the next lookup reads the table again.
void ReleaseProcessTable(ProcessTable* table);
