#include "process/process_snapshot.h"

#include <cstring>

#include "process/process_platform.h"
#include "query/ansi_characters.h"
#include "query/status.h"

// 296 bytes in 32-bit processes, 304 in 64-bit ones (th32DefaultHeapID is
// pointer-sized); dwSize carries the figure of the process.
static_assert(sizeof(PROCESSENTRY32) == (sizeof(void*) == 8 ? 304 : 296), "the single-byte PROCESSENTRY32");

namespace {

const DWORD kIdleProcessId = 0;
const DWORD kSystemProcessId = 4;

ProcessEntry RecordOf(const PROCESSENTRY32& snapshotEntry) {
  ProcessEntry record = {};
  FitExeName(record.exeName, snapshotEntry.szExeFile);
  record.processId = snapshotEntry.th32ProcessID;
  record.parentProcessId = snapshotEntry.th32ParentProcessID;
  record.threadCount = snapshotEntry.cntThreads;
  record.basePriority = snapshotEntry.pcPriClassBase;
  return record;
}

}  // namespace

void FitExeName(char (&exeName)[128], const char* snapshotName) {
  size_t length = AnsiFitLength(snapshotName, sizeof exeName - 1);
  memcpy(exeName, snapshotName, length);
  exeName[length] = '\0';
}

int getProcessList(ProcessList* list) {
  HANDLE snapshot = process_platform::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return kFailed;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  if (!process_platform::Process32First(snapshot, &entry)) {
    process_platform::CloseHandle(snapshot);
    return kFailed;
  }
  int count = 0;
  do {
    if (entry.th32ProcessID == kIdleProcessId || entry.th32ProcessID == kSystemProcessId) continue;
    // A list that cannot grow keeps the processes listed so far, in order.
    if (!AppendProcessEntry(list, RecordOf(entry))) break;
    ++count;
  } while (process_platform::Process32Next(snapshot, &entry));
  process_platform::CloseHandle(snapshot);
  return count;
}
