// The fake of the process seam: a machine of processes, clocks and a system
// process table that the test lays out. Every operation asks
// fakes::ShouldFail with its platform name first; snapshot, token and
// process handles count as "handle", heap blocks as "block".
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakeTimes {
  uint64_t kernel;
  uint64_t user;
};

// The rights a process grants, as Windows answers OpenProcess: every right
// (a process of the host's own user); the query rights (the query right
// brings the limited one with it from Vista on); the limited right alone (a
// protected process such as csrss, audiodg or Defender, and for a host that
// is not elevated every service and other user's process); none.
constexpr DWORD kGrantsEverything = 0x1FFFFF;  // PROCESS_ALL_ACCESS of Vista on (the XP headers say 0x1F0FFF)
constexpr DWORD kGrantsQuery = PROCESS_QUERY_INFORMATION | 0x1000;
constexpr DWORD kGrantsLimitedOnly = 0x1000;
constexpr DWORD kGrantsNothing = 0;

struct FakeProcess {
  DWORD processId = 0;
  std::string exeName;
  DWORD parentProcessId = 1;
  DWORD threadCount = 1;
  LONG basePriority = 8;
  DWORD grants = kGrantsEverything;  // to the host as it is
  // What the process grants besides while the host's SeDebugPrivilege is
  // enabled: every right, except to a protected process.
  DWORD grantsWithDebug = kGrantsEverything;
  // GetProcessTimes answers, one per call, the last repeating; none: it fails.
  std::vector<FakeTimes> times = {{0, 0}};
  // The creation time GetProcessTimes gives, one per call, the last
  // repeating: another one is another process under the same identifier.
  std::vector<uint64_t> creationTimes = {1};
  uint64_t workingSet = 0;
  uint64_t pagefileUsage = 0;
  int timesCalls = 0;
};

struct FakeTableRow {
  DWORD processId;
  uint64_t userTime;
  uint64_t kernelTime;
  uint64_t createTime = 0;
  uint64_t workingSet = 0;  // VM_COUNTERS' WorkingSetSize
  uint64_t pagefileUsage = 0;  // VM_COUNTERS' PagefileUsage
};

struct FakeSystemTimes {
  uint64_t idle;
  uint64_t kernel;
  uint64_t user;
};

struct FakeAdjustCall {
  bool tokenOpen;
  BOOL disableAll;
  DWORD privilegeCount;
  DWORD attributes;
  LUID luid;
  DWORD length;
  bool asksPreviousState;
};

struct FakeOpenCall {
  DWORD access;
  BOOL inherit;
  DWORD processId;
  bool debugPrivilegeEnabled;  // at the time of asking
};

struct FakeProcessPlatform {
  std::vector<FakeProcess> processes;  // in snapshot order
  // The host's token: whether it holds SeDebugPrivilege at all (an elevated
  // host) and whether it is enabled now.
  bool debugPrivilegeHeld = true;
  bool debugPrivilegeEnabled = false;
  // A host thread impersonating a client (a service serving a caller):
  // OpenThreadToken gives the client's token, and the thread's access
  // checks, OpenProcess's included, use that token's privileges, not the
  // process token's. Without impersonation OpenThreadToken fails with
  // ERROR_NO_TOKEN.
  bool impersonating = false;
  bool clientDebugPrivilegeHeld = true;
  bool clientDebugPrivilegeEnabled = false;
  std::vector<DWORD> threadTokenAccess;
  // Every active processor of every group. GetActiveProcessorCount (Windows 7
  // on; missing answers 0) counts them all; GetNativeSystemInfo the current
  // group's, at most `processorsPerGroup`, also under WOW64, where only
  // GetSystemInfo's emulation would say 32.
  DWORD processors = 4;
  DWORD processorsPerGroup = 64;
  bool activeProcessorCountMissing = false;
  uint64_t wallClock = 133000000000000000ull;  // GetSystemTimeAsFileTime
  // The wall clock's advance per millisecond slept, 100 ns; 0 stands still.
  uint64_t wallClockPerSleptMs = 10000;
  uint64_t timeStampCounter = 1000;
  uint64_t cyclesPerSleep = 2593000000ull;  // the counter advances by this in Sleep
  // Sleep lasts this much longer than asked, on the wall clock and the
  // performance counter, which reads the wall clock at 10 MHz.
  DWORD sleepOverrunMs = 0;
  bool performanceCounterFails = false;
  // The time the machine spends in the calls of an operation, 100 ns, one
  // per call, the last repeating; none: no time. A call answers at its start
  // and then its time passes: the wall clock advances by it, the counter by
  // `cyclesPer100ns` times it, and every processor is busy (user time) while
  // in Sleep every processor idles. So a reading taken at the wrong point of
  // a pass reads another time.
  std::map<std::string, std::vector<uint64_t>> callTime;
  uint64_t cyclesPer100ns = 0;
  // GetSystemTimes answers, one per call, the last repeating; or, when
  // `systemTimesOfTheMachine` is set, the machine's own times as they passed.
  std::vector<FakeSystemTimes> systemTimes = {{1000, 2000, 1000}};
  bool systemTimesOfTheMachine = false;
  FakeSystemTimes machineTimes = {1000, 2000, 1000};
  // NtQuerySystemInformation tables, one per call, the last repeating;
  // entries are `tableEntryBytes` apart and followed by `tableTailBytes`
  // (the threads and everything else of a real table), which grow by
  // `tableGrowthPerCall` with every call. A buffer too small answers
  // STATUS_INFO_LENGTH_MISMATCH with the length needed then; an empty table
  // cannot be read.
  std::vector<std::vector<FakeTableRow>> tables = {{}};
  ULONG tableEntryBytes = 0;  // 0: sizeof(SYSTEM_PROCESS_INFORMATION)
  ULONG tableTailBytes = 0;
  ULONG tableGrowthPerCall = 0;
  bool ntQueryMissing = false;
  DWORD memoryLoad = 37;

  // What the code asked for.
  std::vector<DWORD> snapshotFlags;
  std::vector<DWORD> sleeps;
  std::vector<FakeOpenCall> opens;
  std::vector<DWORD> tokenAccess;
  std::vector<std::string> privilegeNames;
  std::vector<FakeAdjustCall> adjusts;
  std::vector<ULONG> tableLengths;
  std::vector<DWORD> memoryCounterSizes;
  std::vector<DWORD> memoryStatusLengths;
  std::vector<DWORD> processorGroupsAsked;
  int unknownCloses = 0;  // CloseHandle of a handle the fake never gave out
  DWORD lastError = 0;
  int ntQueryCalls = 0;
  int systemTimesCalls = 0;
};

FakeProcessPlatform& FakeProcesses();
// Also resets the true version (FakeNtdll()): Windows 7.
void ResetFakeProcesses();

// The true version of the machine (FakeNtdll()): 5 is XP, which knows no
// PROCESS_QUERY_LIMITED_INFORMATION and refuses it (access denied), and whose
// GetProcessMemoryInfo asks PROCESS_VM_READ too; 6 Vista, 10 Windows 10.
void SetFakeWindowsMajor(DWORD major);

// A process of the fake machine that grants every right.
FakeProcess MakeProcess(DWORD processId, const std::string& exeName);

// The length NtQuerySystemInformation needs for the next call's table.
ULONG FakeTableLength(int call);
