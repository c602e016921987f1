#include "process/process_table_fallback.h"

#include <winternl.h>

#include <cstring>

#include "process/cpu_arithmetic.h"
#include "process/process_platform.h"
#include "query/status.h"

static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, CreateTime) == 0x20, "SYSTEM_PROCESS_INFORMATION layout");
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, UserTime) == 0x28, "SYSTEM_PROCESS_INFORMATION layout");
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, KernelTime) == 0x30, "SYSTEM_PROCESS_INFORMATION layout");
// ImageName (a UNICODE_STRING) and UniqueProcessId (a HANDLE) are
// pointer-sized: the identifier lies at 0x44 in 32-bit processes and at 0x50
// in 64-bit ones, whose entries take at least 256 bytes rather than 184. A
// 32-bit process under WOW64 is given the 32-bit layout.
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, UniqueProcessId) == (sizeof(void*) == 8 ? 0x50 : 0x44),
              "SYSTEM_PROCESS_INFORMATION layout");
// The memory counters are SIZE_T as well.
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, VirtualMemoryCounters.WorkingSetSize) ==
                  (sizeof(void*) == 8 ? 0x90 : 0x68),
              "SYSTEM_PROCESS_INFORMATION layout");
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, VirtualMemoryCounters.PagefileUsage) ==
                  (sizeof(void*) == 8 ? 0xB8 : 0x7C),
              "SYSTEM_PROCESS_INFORMATION layout");
static_assert(sizeof(SYSTEM_PROCESS_INFORMATION) == (sizeof(void*) == 8 ? 0x100 : 0xB8),
              "SYSTEM_PROCESS_INFORMATION layout");

namespace {

const ULONG kSystemProcessInformation = 5;
const LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004L);

uint64_t EntryTime(const SYSTEM_PROCESS_INFORMATION& entry) {
  return static_cast<uint64_t>(entry.UserTime.QuadPart) + static_cast<uint64_t>(entry.KernelTime.QuadPart);
}

// Calls `visit` with each entry along NextEntryOffset until it answers
// false; an offset that would lead out of the buffer ends the walk like the
// last entry does.
template <typename Visit>
void WalkTable(const unsigned char* table, size_t bytes, Visit visit) {
  size_t offset = 0;
  while (offset + sizeof(SYSTEM_PROCESS_INFORMATION) <= bytes) {
    SYSTEM_PROCESS_INFORMATION entry;
    memcpy(&entry, table + offset, sizeof entry);
    if (!visit(entry)) break;
    if (entry.NextEntryOffset == 0 || entry.NextEntryOffset > bytes - offset) break;
    offset += entry.NextEntryOffset;
  }
}

uint64_t SumAllProcesses(const unsigned char* table, size_t bytes) {
  uint64_t sum = 0;
  WalkTable(table, bytes, [&sum](const SYSTEM_PROCESS_INFORMATION& entry) {
    sum += EntryTime(entry);
    return true;
  });
  return sum;
}

// The first entry of `processId` (a reading lists each live process once),
// and its kernel plus user time in `time`.
TableProcess FindProcess(const ProcessTable& table, DWORD processId, uint64_t* time) {
  TableProcess found = {0, 0, 0, false};
  *time = 0;
  WalkTable(table.entries, table.bytes, [&](const SYSTEM_PROCESS_INFORMATION& entry) {
    if (reinterpret_cast<ULONG_PTR>(entry.UniqueProcessId) != processId) return true;
    *time = EntryTime(entry);
    found = {static_cast<uint64_t>(entry.CreateTime.QuadPart), entry.VirtualMemoryCounters.WorkingSetSize,
             entry.VirtualMemoryCounters.PagefileUsage, true};
    return false;
  });
  return found;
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

// Reads the table into `table`; false (no block kept) when it cannot be
// read: no memory, any other answer than success or a length mismatch, or
// no fit within the bound.
bool ReadProcessTable(ProcessTable* table) {
  ULONG length = kFirstProcessTableBytes;
  for (int attempt = 0; attempt < kProcessTableAttempts && length != 0; ++attempt) {
    void* block = process_platform::HeapAlloc(length);
    if (block == nullptr) return false;
    ULONG needed = 0;
    LONG status = process_platform::NtQuerySystemInformation(kSystemProcessInformation, block, length, &needed);
    if (status == 0) {
      table->entries = static_cast<unsigned char*>(block);
      table->bytes = length;
      table->allProcessesTime = SumAllProcesses(table->entries, length);
      return true;
    }
    process_platform::HeapFree(block);
    if (status != kStatusInfoLengthMismatch) return false;
    length = NextTableLength(length, needed);
  }
  return false;
}

}  // namespace

int QueryProcessTimesFallback(ProcessTable* table, DWORD processId, uint64_t* thisProcessTime,
                              uint64_t* allProcessesTime, int32_t* usage, TableProcess* found) {
  if (!table->asked) {
    table->asked = true;
    ReadProcessTable(table);
  }
  if (table->entries == nullptr) return kFailed;
  uint64_t time = 0;
  *found = FindProcess(*table, processId, &time);
  *usage = found->listed ? TableCpuUsage(time - *thisProcessTime, table->allProcessesTime - *allProcessesTime) : 0;
  *thisProcessTime = time;
  *allProcessesTime = table->allProcessesTime;
  return 0;
}

void ReleaseProcessTable(ProcessTable* table) {
  if (table->entries != nullptr) process_platform::HeapFree(table->entries);
  *table = {nullptr, 0, 0, false};
}
