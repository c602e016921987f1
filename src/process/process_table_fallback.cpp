#include "process/process_table_fallback.h"

#include <winternl.h>

#include <cstddef>
#include <cstring>

#include "process/cpu_arithmetic.h"
#include "process/process_platform.h"
#include "query/status.h"

static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, CreateTime) == 0x20, "SYSTEM_PROCESS_INFORMATION layout");
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, UserTime) == 0x28, "SYSTEM_PROCESS_INFORMATION layout");
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, KernelTime) == 0x30, "SYSTEM_PROCESS_INFORMATION layout");
// ImageName (a UNICODE_STRING) and UniqueProcessId (a HANDLE) are
// pointer-sized: the identifier lies at 0x44 in 32-bit processes and at 0x50
// in 64-bit ones, whose entries take at least 256 bytes rather than 184.
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, UniqueProcessId) == (sizeof(void*) == 8 ? 0x50 : 0x44),
              "SYSTEM_PROCESS_INFORMATION layout");
static_assert(sizeof(SYSTEM_PROCESS_INFORMATION) == (sizeof(void*) == 8 ? 0x100 : 0xB8),
              "SYSTEM_PROCESS_INFORMATION layout");

namespace {

const ULONG kSystemProcessInformation = 5;
const LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004L);

struct TableSums {
  uint64_t thisProcess;
  uint64_t allProcesses;
  uint64_t creationTime;
  bool listed;
};

// Walks the entries along NextEntryOffset; an offset that would lead out of
// the buffer ends the walk like the last entry does.
TableSums SumTable(const unsigned char* table, size_t bytes, DWORD processId) {
  TableSums sums = {0, 0, 0, false};
  size_t offset = 0;
  while (offset + sizeof(SYSTEM_PROCESS_INFORMATION) <= bytes) {
    SYSTEM_PROCESS_INFORMATION entry;
    memcpy(&entry, table + offset, sizeof entry);
    uint64_t time = static_cast<uint64_t>(entry.UserTime.QuadPart) + static_cast<uint64_t>(entry.KernelTime.QuadPart);
    sums.allProcesses += time;
    if (reinterpret_cast<ULONG_PTR>(entry.UniqueProcessId) == processId) {
      sums.thisProcess += time;
      sums.creationTime = static_cast<uint64_t>(entry.CreateTime.QuadPart);
      sums.listed = true;
    }
    if (entry.NextEntryOffset == 0 || entry.NextEntryOffset > bytes - offset) break;
    offset += entry.NextEntryOffset;
  }
  return sums;
}

// The length to ask next after a table of `asked` bytes did not fit and the
// system said it needs `needed`: that, an eighth more and 64 KiB for the
// processes and threads that start before the next call; twice as much when
// the answer is no larger than what was asked. 0 when the bound is reached.
ULONG NextTableLength(ULONG asked, ULONG needed) {
  uint64_t next = needed > asked ? uint64_t{needed} + needed / 8 + 0x10000 : uint64_t{asked} * 2;
  if (asked >= kMaxProcessTableBytes) return 0;
  return next < kMaxProcessTableBytes ? static_cast<ULONG>(next) : kMaxProcessTableBytes;
}

// Sums the table into `sums`; false when it cannot be read: no memory, any
// other answer than success or a length mismatch, or no fit within the bound.
bool ReadProcessTable(DWORD processId, TableSums* sums) {
  ULONG length = kFirstProcessTableBytes;
  for (int attempt = 0; attempt < kProcessTableAttempts && length != 0; ++attempt) {
    void* table = process_platform::HeapAlloc(length);
    if (table == nullptr) return false;
    ULONG needed = 0;
    LONG status = process_platform::NtQuerySystemInformation(kSystemProcessInformation, table, length, &needed);
    if (status == 0) *sums = SumTable(static_cast<const unsigned char*>(table), length, processId);
    process_platform::HeapFree(table);
    if (status == 0) return true;
    if (status != kStatusInfoLengthMismatch) return false;
    length = NextTableLength(length, needed);
  }
  return false;
}

}  // namespace

int QueryProcessTimesFallback(DWORD processId, uint64_t* thisProcessTime, uint64_t* allProcessesTime,
                              int32_t* usage, uint64_t* creationTime) {
  TableSums sums;
  if (!ReadProcessTable(processId, &sums)) return kFailed;
  *usage = sums.listed ? TableCpuUsage(sums.thisProcess - *thisProcessTime, sums.allProcesses - *allProcessesTime) : 0;
  *thisProcessTime = sums.thisProcess;
  *allProcessesTime = sums.allProcesses;
  *creationTime = sums.creationTime;
  return 0;
}
