#include "fake_process_platform.h"

#include <winternl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "fake_query_platform.h"
#include "fault_injection.h"
#include "process/process_platform.h"
#include "process/processor_count.h"

namespace {

enum class HandleKind { kSnapshot, kToken, kProcess };

struct OpenHandle {
  HandleKind kind;
  size_t processIndex;  // kProcess: which process; kSnapshot: next entry
  DWORD access;  // what the handle was granted
};

std::map<HANDLE, OpenHandle>& Handles() {
  static std::map<HANDLE, OpenHandle> handles;
  return handles;
}

HANDLE NewHandle(HandleKind kind, size_t index, DWORD access = 0) {
  static uintptr_t next = 0x100;
  HANDLE handle = reinterpret_cast<HANDLE>(next);
  next += 4;
  Handles()[handle] = {kind, index, access};
  fakes::Acquired("handle");
  return handle;
}

OpenHandle* Find(HANDLE handle, HandleKind kind) {
  auto it = Handles().find(handle);
  return it != Handles().end() && it->second.kind == kind ? &it->second : nullptr;
}

const DWORD kLimited = 0x1000;

// The machine's true version, the one the query floor's reader tells.
bool Vista() { return FakeNtdll().version.dwMajorVersion >= 6; }

// The process of a handle that was granted one of `anyOf` and every right of
// `allOf`; null, with access denied, otherwise.
FakeProcess* ProcessOf(HANDLE handle, DWORD anyOf = ~0u, DWORD allOf = 0) {
  OpenHandle* open = Find(handle, HandleKind::kProcess);
  if (open == nullptr) return nullptr;
  if ((open->access & anyOf) == 0 || (open->access & allOf) != allOf) {
    FakeProcesses().lastError = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  return &FakeProcesses().processes[open->processIndex];
}

// Reading a process's times and counters: the query right, or from Vista on
// the limited one.
DWORD QueryRights() { return PROCESS_QUERY_INFORMATION | (Vista() ? kLimited : 0); }

template <typename T>
const T& Nth(const std::vector<T>& answers, int call) {
  return answers[std::min<size_t>(call, answers.size() - 1)];
}

FILETIME ToFileTime(uint64_t count) { return {static_cast<DWORD>(count), static_cast<DWORD>(count >> 32)}; }

// The time of this call of `operation` passes, busy on every processor.
void Spend(const char* operation) {
  FakeProcessPlatform& fake = FakeProcesses();
  auto times = fake.callTime.find(operation);
  if (times == fake.callTime.end() || times->second.empty()) return;
  uint64_t spent = Nth(times->second, fakes::CallCount(operation) - 1);
  fake.wallClock += spent;
  fake.timeStampCounter += spent * fake.cyclesPer100ns;
  fake.machineTimes.user += spent * fake.processors;
}

ULONG TableStride() {
  ULONG stride = FakeProcesses().tableEntryBytes;
  return stride != 0 ? stride : sizeof(SYSTEM_PROCESS_INFORMATION);
}

void FillEntry(PROCESSENTRY32* entry, const FakeProcess& process) {
  entry->th32ProcessID = process.processId;
  entry->th32ParentProcessID = process.parentProcessId;
  entry->cntThreads = process.threadCount;
  entry->pcPriClassBase = process.basePriority;
  memset(entry->szExeFile, 0, sizeof entry->szExeFile);
  strncpy(entry->szExeFile, process.exeName.c_str(), sizeof entry->szExeFile - 1);
}

}  // namespace

FakeProcessPlatform& FakeProcesses() {
  static FakeProcessPlatform fake;
  return fake;
}

void ResetFakeProcesses() {
  FakeProcesses() = FakeProcessPlatform();
  ResetFakeNtdll();
  Handles().clear();
}

void SetFakeWindowsMajor(DWORD major) {
  if (major == 5) SetFakeNativeVersion(5, 1, 2600, 0, VER_NT_WORKSTATION, L"Service Pack 3");
  else SetFakeNativeVersion(major, 0, major == 6 ? 6002 : 19045, 0, VER_NT_WORKSTATION);
}

FakeProcess MakeProcess(DWORD processId, const std::string& exeName) {
  FakeProcess process;
  process.processId = processId;
  process.exeName = exeName;
  return process;
}

ULONG FakeTableLength(int call) {
  const FakeProcessPlatform& fake = FakeProcesses();
  const std::vector<FakeTableRow>& rows = Nth(fake.tables, call);
  uint64_t needed =
      uint64_t{rows.size()} * TableStride() + fake.tableTailBytes + uint64_t(call) * fake.tableGrowthPerCall;
  return static_cast<ULONG>(std::min<uint64_t>(needed, 0xFFFFFFFFu));
}

namespace process_platform {

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId) {
  if (fakes::ShouldFail("CreateToolhelp32Snapshot") || processId != 0) return INVALID_HANDLE_VALUE;
  FakeProcesses().snapshotFlags.push_back(flags);
  return NewHandle(HandleKind::kSnapshot, 0);
}

namespace {

BOOL NextSnapshotEntry(HANDLE snapshot, PROCESSENTRY32* entry, bool first) {
  OpenHandle* open = Find(snapshot, HandleKind::kSnapshot);
  if (open == nullptr || entry->dwSize != sizeof(PROCESSENTRY32)) return FALSE;
  if (first) open->processIndex = 0;
  const std::vector<FakeProcess>& processes = FakeProcesses().processes;
  if (open->processIndex >= processes.size()) return FALSE;
  FillEntry(entry, processes[open->processIndex++]);
  return TRUE;
}

}  // namespace

BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry) {
  if (fakes::ShouldFail("Process32First")) return FALSE;
  return NextSnapshotEntry(snapshot, entry, true);
}

BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) {
  if (fakes::ShouldFail("Process32Next")) return FALSE;
  return NextSnapshotEntry(snapshot, entry, false);
}

BOOL CloseHandle(HANDLE handle) {
  if (fakes::ShouldFail("CloseHandle")) return FALSE;
  if (Handles().erase(handle) == 0) {
    ++FakeProcesses().unknownCloses;
    return FALSE;
  }
  fakes::Released("handle");
  return TRUE;
}

HANDLE GetCurrentProcess() {
  fakes::ShouldFail("GetCurrentProcess");
  return reinterpret_cast<HANDLE>(-1);
}

BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token) {
  if (fakes::ShouldFail("OpenProcessToken") || process != reinterpret_cast<HANDLE>(-1)) return FALSE;
  FakeProcesses().tokenAccess.push_back(access);
  *token = NewHandle(HandleKind::kToken, 0, access);
  return TRUE;
}

HANDLE GetCurrentThread() {
  fakes::ShouldFail("GetCurrentThread");
  return reinterpret_cast<HANDLE>(-2);
}

// The thread's token is the client's while it impersonates (marked 1 in
// the handle), none otherwise.
BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL openAsSelf, HANDLE* token) {
  FakeProcessPlatform& fake = FakeProcesses();
  if (fakes::ShouldFail("OpenThreadToken") || thread != reinterpret_cast<HANDLE>(-2)) {
    fake.lastError = ERROR_ACCESS_DENIED;
    return FALSE;
  }
  (void)openAsSelf;
  if (!fake.impersonating) {
    fake.lastError = ERROR_NO_TOKEN;
    return FALSE;
  }
  fake.threadTokenAccess.push_back(access);
  *token = NewHandle(HandleKind::kToken, 1, access);
  return TRUE;
}

BOOL LookupPrivilegeValueA(const char* systemName, const char* name, LUID* luid) {
  if (fakes::ShouldFail("LookupPrivilegeValueA") || systemName != nullptr) return FALSE;
  FakeProcesses().privilegeNames.push_back(name);
  *luid = {20, 0};
  return TRUE;
}

// As Microsoft documents it: the token needs TOKEN_ADJUST_PRIVILEGES, and
// TOKEN_QUERY for the previous state, which lists only the privileges the
// call changed; enabling one the token does not hold succeeds with
// ERROR_NOT_ALL_ASSIGNED. The fake's token knows SeDebugPrivilege (LUID 20).
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* newState, DWORD length,
                           TOKEN_PRIVILEGES* previousState, DWORD* returnLength) {
  if (fakes::ShouldFail("AdjustTokenPrivileges")) return FALSE;
  FakeProcessPlatform& fake = FakeProcesses();
  OpenHandle* open = Find(token, HandleKind::kToken);
  fake.adjusts.push_back({open != nullptr, disableAll, newState->PrivilegeCount, newState->Privileges[0].Attributes,
                          newState->Privileges[0].Luid, length, previousState != nullptr || returnLength != nullptr});
  if (open == nullptr || (open->access & TOKEN_ADJUST_PRIVILEGES) == 0 ||
      (previousState != nullptr && (open->access & TOKEN_QUERY) == 0)) {
    fake.lastError = ERROR_ACCESS_DENIED;
    return FALSE;
  }
  if (previousState != nullptr && length < sizeof(TOKEN_PRIVILEGES)) {
    fake.lastError = ERROR_INSUFFICIENT_BUFFER;
    return FALSE;
  }
  const bool client = open->processIndex == 1;
  const bool held = client ? fake.clientDebugPrivilegeHeld : fake.debugPrivilegeHeld;
  bool& enabled = client ? fake.clientDebugPrivilegeEnabled : fake.debugPrivilegeEnabled;
  bool wasEnabled = enabled;
  bool notAssigned = false;
  for (DWORD i = 0; i < newState->PrivilegeCount; ++i) {
    if (newState->Privileges[i].Luid.LowPart != 20 || newState->Privileges[i].Luid.HighPart != 0) continue;
    bool enable = (newState->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) != 0;
    if (enable && !held) notAssigned = true;
    else enabled = enable;
  }
  if (previousState != nullptr) {
    previousState->PrivilegeCount = wasEnabled != enabled ? 1 : 0;
    previousState->Privileges[0].Luid = {20, 0};
    previousState->Privileges[0].Attributes = wasEnabled ? SE_PRIVILEGE_ENABLED : 0;
  }
  if (returnLength != nullptr) *returnLength = sizeof(TOKEN_PRIVILEGES);
  fake.lastError = notAssigned ? ERROR_NOT_ALL_ASSIGNED : ERROR_SUCCESS;
  return TRUE;
}

// A process grants what it grants the host, and more while the debug
// privilege is enabled; XP refuses the limited right it does not know.
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId) {
  FakeProcessPlatform& fake = FakeProcesses();
  if (fakes::ShouldFail("OpenProcess")) {
    fake.lastError = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  // The privilege of the token the thread's access checks use.
  const bool debug = fake.impersonating ? fake.clientDebugPrivilegeEnabled : fake.debugPrivilegeEnabled;
  fake.opens.push_back({access, inheritHandle, processId, debug});
  for (size_t i = 0; i < fake.processes.size(); ++i) {
    const FakeProcess& process = fake.processes[i];
    if (process.processId != processId) continue;
    DWORD granted = process.grants | (debug ? process.grantsWithDebug : 0);
    if (!Vista()) granted &= ~kLimited;
    bool allowed = access != 0 && (access & ~granted) == 0;
    Spend("OpenProcess");
    fake.lastError = allowed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    return allowed ? NewHandle(HandleKind::kProcess, i, access) : nullptr;
  }
  Spend("OpenProcess");
  fake.lastError = ERROR_INVALID_PARAMETER;  // no such process
  return nullptr;
}

DWORD GetLastError() {
  fakes::ShouldFail("GetLastError");
  return FakeProcesses().lastError;
}

DWORD GetActiveProcessorCount(WORD group) {
  if (fakes::ShouldFail("GetActiveProcessorCount")) return 0;
  FakeProcessPlatform& fake = FakeProcesses();
  fake.processorGroupsAsked.push_back(group);
  if (fake.activeProcessorCountMissing) return 0;
  if (group == kAllProcessorGroups) return fake.processors;
  DWORD perGroup = std::max<DWORD>(fake.processorsPerGroup, 1);
  DWORD groups = (fake.processors + perGroup - 1) / perGroup;
  if (DWORD{group} >= groups) return 0;
  return DWORD{group} + 1 < groups ? perGroup : fake.processors - perGroup * (groups - 1);
}

void GetNativeSystemInfo(SYSTEM_INFO* info) {
  fakes::ShouldFail("GetNativeSystemInfo");
  memset(info, 0, sizeof *info);
  const FakeProcessPlatform& fake = FakeProcesses();
  info->dwNumberOfProcessors = std::min(fake.processors, fake.processorsPerGroup);
}

void GetSystemTimeAsFileTime(FILETIME* now) {
  fakes::ShouldFail("GetSystemTimeAsFileTime");
  *now = ToFileTime(FakeProcesses().wallClock);
  Spend("GetSystemTimeAsFileTime");
}

BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user) {
  if (fakes::ShouldFail("GetProcessTimes")) return FALSE;
  FakeProcess* owner = ProcessOf(process, QueryRights());
  if (owner == nullptr || owner->times.empty()) return FALSE;
  *creation = ToFileTime(owner->creationTimes.empty() ? 0 : Nth(owner->creationTimes, owner->timesCalls));
  const FakeTimes& times = Nth(owner->times, owner->timesCalls++);
  *exit = ToFileTime(0);
  *kernel = ToFileTime(times.kernel);
  *user = ToFileTime(times.user);
  Spend("GetProcessTimes");
  return TRUE;
}

BOOL GetSystemTimes(FILETIME* idle, FILETIME* kernel, FILETIME* user) {
  if (fakes::ShouldFail("GetSystemTimes")) return FALSE;
  FakeProcessPlatform& fake = FakeProcesses();
  const FakeSystemTimes& scripted = Nth(fake.systemTimes, fake.systemTimesCalls++);
  const FakeSystemTimes& times = fake.systemTimesOfTheMachine ? fake.machineTimes : scripted;
  *idle = ToFileTime(times.idle);
  *kernel = ToFileTime(times.kernel);
  *user = ToFileTime(times.user);
  Spend("GetSystemTimes");
  return TRUE;
}

void Sleep(DWORD milliseconds) {
  fakes::ShouldFail("Sleep");
  FakeProcessPlatform& fake = FakeProcesses();
  fake.sleeps.push_back(milliseconds);
  fake.timeStampCounter += fake.cyclesPerSleep;
  uint64_t slept = (uint64_t{milliseconds} + fake.sleepOverrunMs) * fake.wallClockPerSleptMs;
  fake.wallClock += slept;
  // Kernel time includes idle time.
  fake.machineTimes.idle += slept * fake.processors;
  fake.machineTimes.kernel += slept * fake.processors;
}

uint64_t ReadTimeStampCounter() {
  fakes::ShouldFail("ReadTimeStampCounter");
  uint64_t reading = FakeProcesses().timeStampCounter;
  Spend("ReadTimeStampCounter");
  return reading;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (fakes::ShouldFail("QueryPerformanceCounter") || FakeProcesses().performanceCounterFails) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(FakeProcesses().wallClock);
  Spend("QueryPerformanceCounter");
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (fakes::ShouldFail("QueryPerformanceFrequency") || FakeProcesses().performanceCounterFails) return FALSE;
  frequency->QuadPart = 10000000;  // the wall clock's 100 ns units
  return TRUE;
}

LONG NtQuerySystemInformation(ULONG infoClass, void* buffer, ULONG length, ULONG* returnLength) {
  if (fakes::ShouldFail("NtQuerySystemInformation")) return static_cast<LONG>(0xC0000001L);
  FakeProcessPlatform& fake = FakeProcesses();
  if (fake.ntQueryMissing) return static_cast<LONG>(0xC000007AL);
  if (infoClass != 5) return static_cast<LONG>(0xC0000003L);
  fake.tableLengths.push_back(length);
  Spend("NtQuerySystemInformation");  // the table is as it was when asked for
  int call = fake.ntQueryCalls++;
  const std::vector<FakeTableRow>& rows = Nth(fake.tables, call);
  ULONG stride = TableStride();
  ULONG needed = FakeTableLength(call);
  if (rows.empty()) return static_cast<LONG>(0xC0000001L);
  if (needed > length) {
    if (returnLength != nullptr) *returnLength = needed;
    return static_cast<LONG>(0xC0000004L);
  }
  memset(buffer, 0xCC, length);  // what follows the entries is not theirs
  for (size_t i = 0; i < rows.size(); ++i) {
    SYSTEM_PROCESS_INFORMATION entry = {};
    entry.NextEntryOffset = i + 1 < rows.size() ? stride : 0;
    entry.CreateTime.QuadPart = static_cast<LONGLONG>(rows[i].createTime);
    entry.UserTime.QuadPart = static_cast<LONGLONG>(rows[i].userTime);
    entry.KernelTime.QuadPart = static_cast<LONGLONG>(rows[i].kernelTime);
    entry.UniqueProcessId = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(rows[i].processId));
    entry.VirtualMemoryCounters.WorkingSetSize = static_cast<SIZE_T>(rows[i].workingSet);
    entry.VirtualMemoryCounters.PagefileUsage = static_cast<SIZE_T>(rows[i].pagefileUsage);
    memcpy(static_cast<char*>(buffer) + i * stride, &entry, sizeof entry);
  }
  if (returnLength != nullptr) *returnLength = needed;
  return 0;
}

BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD size) {
  if (fakes::ShouldFail("GetProcessMemoryInfo")) return FALSE;
  FakeProcesses().memoryCounterSizes.push_back(size);
  // Microsoft's reference: the query or the limited right from Vista on; on
  // XP and Server 2003 the query right and PROCESS_VM_READ.
  FakeProcess* owner = Vista() ? ProcessOf(process, QueryRights())
                               : ProcessOf(process, ~0u, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ);
  if (owner == nullptr || size != sizeof(PROCESS_MEMORY_COUNTERS)) return FALSE;
  memset(counters, 0, sizeof *counters);
  counters->cb = size;
  counters->WorkingSetSize = static_cast<SIZE_T>(owner->workingSet);
  counters->PagefileUsage = static_cast<SIZE_T>(owner->pagefileUsage);
  return TRUE;
}

BOOL GetProcessIoCounters(HANDLE process, IO_COUNTERS* counters) {
  if (fakes::ShouldFail("GetProcessIoCounters") || ProcessOf(process, QueryRights()) == nullptr) return FALSE;
  memset(counters, 0, sizeof *counters);
  return TRUE;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
  if (fakes::ShouldFail("GlobalMemoryStatusEx")) return FALSE;
  FakeProcesses().memoryStatusLengths.push_back(status->dwLength);
  if (status->dwLength != sizeof(MEMORYSTATUSEX)) return FALSE;
  status->dwMemoryLoad = FakeProcesses().memoryLoad;
  return TRUE;
}

void* HeapAlloc(SIZE_T bytes) {
  if (fakes::ShouldFail("HeapAlloc")) return nullptr;
  void* block = malloc(bytes);
  if (block != nullptr) fakes::Acquired("block");
  return block;
}

void* HeapReAlloc(void* block, SIZE_T bytes) {
  if (fakes::ShouldFail("HeapReAlloc")) return nullptr;
  return realloc(block, bytes);
}

void HeapFree(void* block) {
  fakes::ShouldFail("HeapFree");
  free(block);
  fakes::Released("block");
}

}  // namespace process_platform
