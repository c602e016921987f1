#include <string>
#include <vector>

#include "fake_query_platform.h"
#include "process/cpu_sampler.h"
#include "process/process_access.h"
#include "process/process_platform.h"
#include "process/process_snapshot.h"
#include "process_test_fixture.h"

namespace {

const DWORD kLimited = 0x1000;
const DWORD kQuery = PROCESS_QUERY_INFORMATION;
const DWORD kQueryAndRead = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

// One OpenProcess call as the fake saw it: the mask and whether the debug
// privilege was enabled then.
struct Asked {
  DWORD access;
  bool withDebug;
  bool operator==(const Asked& other) const { return access == other.access && withDebug == other.withDebug; }
};

std::ostream& operator<<(std::ostream& out, const Asked& asked) {
  return out << std::hex << "0x" << asked.access << (asked.withDebug ? "+debug" : "") << std::dec;
}

class ProcessAccessTest : public ProcessTest {
 protected:
  std::vector<Asked> AskedMasks() const {
    std::vector<Asked> asked;
    for (const FakeOpenCall& open : FakeProcesses().opens) {
      EXPECT_FALSE(open.inherit);
      asked.push_back({open.access, open.debugPrivilegeEnabled});
    }
    return asked;
  }
  // Opens process 8 once, as the sampler would; true when it opened.
  bool OpenOnce(ProcessFigures figures) {
    ProcessAccess access = BeginProcessAccess();
    HANDLE process = OpenProcessForQuery(&access, 8, figures);
    if (process == nullptr) return false;
    process_platform::CloseHandle(process);
    return true;
  }
};

// Every mask asked, by system, figures and what the process grants. Never
// PROCESS_ALL_ACCESS, never a memory right from Vista on (lsass included),
// and the debug privilege only after a refusal.
TEST_F(ProcessAccessTest, AsksTheLeastRightsThatGiveTheFigures) {
  struct Case {
    const char* what;
    DWORD major;
    ProcessFigures figures;
    DWORD grants, grantsWithDebug;
    bool opened;
    std::vector<Asked> asked;
  };
  const DWORD all = kGrantsEverything, none = kGrantsNothing, limited = kGrantsLimitedOnly;
  const std::vector<Case> cases = {
      {"own process, Vista on", 10, kTimesOnly, all, all, true, {{kLimited, false}}},
      {"memory too, Vista on: no PROCESS_VM_READ", 10, kTimesAndMemory, all, all, true, {{kLimited, false}}},
      {"protected process", 6, kTimesAndMemory, limited, limited, true, {{kLimited, false}}},
      {"a service to an elevated host", 10, kTimesAndMemory, none, all, true, {{kLimited, false}, {kLimited, true}}},
      {"refusing even the privilege", 10, kTimesAndMemory, none, none, false, {{kLimited, false}, {kLimited, true}}},
      {"XP, memory too", 5, kTimesAndMemory, all, all, true, {{kQueryAndRead, false}}},
      {"XP, times only", 5, kTimesOnly, all, all, true, {{kQuery, false}}},
      {"XP, a process refusing PROCESS_VM_READ",
       5,
       kTimesAndMemory,
       kQuery,
       kQuery,
       true,
       {{kQueryAndRead, false}, {kQueryAndRead, true}, {kQuery, false}}},
      {"XP, a service to an administrator",
       5,
       kTimesAndMemory,
       none,
       all,
       true,
       {{kQueryAndRead, false}, {kQueryAndRead, true}}},
      {"XP, refusing everything", 5, kTimesOnly, none, none, false, {{kQuery, false}, {kQuery, true}}},
  };
  for (const Case& c : cases) {
    SetUp();
    SetFakeWindowsMajor(c.major);
    FakeProcess process = MakeProcess(8, "lsass.exe");
    process.grants = c.grants;
    process.grantsWithDebug = c.grantsWithDebug;
    FakeProcesses().processes = {process};
    EXPECT_EQ(OpenOnce(c.figures), c.opened) << c.what;
    EXPECT_EQ(AskedMasks(), c.asked) << c.what;
    EXPECT_FALSE(FakeProcesses().debugPrivilegeEnabled) << c.what;
    EXPECT_EQ(fakes::OutstandingSummary(), "") << c.what;
  }
}

// The version comes from RtlGetVersion, which no shim changes; where it
// cannot be read, the limited right alone (no memory rights on a guess),
// which the fake's XP refuses as XP does.
TEST_F(ProcessAccessTest, TrueVersionDecidesAndAnUnknownOneAsksTheLimitedRight) {
  struct Case {
    const char* what;
    bool missing;
    const char* failing;
    std::vector<Asked> asked;
  };
  const std::vector<Case> cases = {
      {"XP read as XP", false, nullptr, {{kQueryAndRead, false}}},
      {"no RtlGetVersion", true, nullptr, {{kLimited, false}, {kLimited, true}}},
      {"RtlGetVersion fails", false, "RtlGetVersion", {{kLimited, false}, {kLimited, true}}},
      {"no system folder", false, "GetSystemDirectoryW", {{kLimited, false}, {kLimited, true}}},
      {"ntdll does not load", false, "LoadLibraryW", {{kLimited, false}, {kLimited, true}}},
  };
  for (const Case& c : cases) {
    SetUp();
    SetFakeWindowsMajor(5);
    FakeNtdll().hasRtlGetVersion = !c.missing;
    if (c.failing != nullptr) fakes::FailOperation(c.failing);
    FakeProcesses().processes = {MakeProcess(8, "a.exe")};
    OpenOnce(kTimesAndMemory);
    EXPECT_EQ(AskedMasks(), c.asked) << c.what;
    EXPECT_FALSE(FakeProcesses().debugPrivilegeEnabled) << c.what;
    // The query floor's reader: ntdll by the system folder's full path only.
    for (const std::string& path : FakeNtdll().librariesLoaded)
      EXPECT_EQ(path, "C:\\windows\\system32\\ntdll.dll") << c.what;
    EXPECT_EQ(fakes::OutstandingSummary(), "") << c.what;
  }
}

// The host's token is the host's: the privilege is enabled only for the one
// attempt it can help, and put back at once, whatever its state before.
TEST_F(ProcessAccessTest, TokenIsPutBackAsItWasBefore) {
  struct Case {
    const char* what;
    bool held, enabledBefore;
    bool opened;
    size_t adjusts;  // enabling, and putting back what it changed
  };
  const std::vector<Case> cases = {
      {"elevated host", true, false, true, 2},
      {"host that enabled it itself: opened at once", true, true, true, 0},
      {"host that is not elevated", false, false, false, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    FakeProcesses().debugPrivilegeHeld = c.held;
    FakeProcesses().debugPrivilegeEnabled = c.enabledBefore;
    FakeProcess service = MakeProcess(8, "svchost.exe");
    service.grants = kGrantsNothing;
    FakeProcesses().processes = {service};
    EXPECT_EQ(OpenOnce(kTimesOnly), c.opened) << c.what;
    const FakeProcessPlatform& fake = FakeProcesses();
    EXPECT_EQ(fake.debugPrivilegeEnabled, c.enabledBefore) << c.what;
    ASSERT_EQ(fake.adjusts.size(), c.adjusts) << c.what;
    if (c.adjusts == 0) continue;
    // Adjusting with the previous state asked needs TOKEN_QUERY as well.
    EXPECT_EQ(fake.tokenAccess, std::vector<DWORD>{TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY}) << c.what;
    EXPECT_TRUE(fake.adjusts[0].asksPreviousState) << c.what;
    EXPECT_EQ(fake.adjusts[0].attributes, static_cast<DWORD>(SE_PRIVILEGE_ENABLED)) << c.what;
    EXPECT_EQ(fake.adjusts[0].length, 16u) << c.what;
    if (c.adjusts == 2) {
      EXPECT_EQ(fake.adjusts[1].attributes, 0u) << c.what;  // the previous state: disabled
    }
  }
}

// A host thread impersonating a client (a service serving its caller) is
// checked against the client's token: the privilege is enabled in that
// token, where it counts, and put back there; the host's process token,
// which every other thread of the host uses, is never touched then.
TEST_F(ProcessAccessTest, ImpersonatingThreadAdjustsItsOwnTokenOnly) {
  struct Case {
    const char* what;
    bool clientHolds;
    bool opened;
  } cases[] = {
      {"client token holds the privilege", true, true},
      {"client token lacks it", false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    FakeProcesses().impersonating = true;
    FakeProcesses().clientDebugPrivilegeHeld = c.clientHolds;
    FakeProcess service = MakeProcess(8, "svchost.exe");
    service.grants = kGrantsNothing;
    FakeProcesses().processes = {service};
    EXPECT_EQ(OpenOnce(kTimesOnly), c.opened) << c.what;
    const FakeProcessPlatform& fake = FakeProcesses();
    EXPECT_EQ(fake.threadTokenAccess, std::vector<DWORD>{TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY}) << c.what;
    EXPECT_TRUE(fake.tokenAccess.empty()) << c.what;
    EXPECT_FALSE(fake.debugPrivilegeEnabled) << c.what;
    EXPECT_FALSE(fake.clientDebugPrivilegeEnabled) << c.what;
    EXPECT_EQ(fakes::OutstandingSummary(), "") << c.what;
  }
  // A thread that does not impersonate (ERROR_NO_TOKEN) adjusts the
  // process token, as before.
  SetUp();
  FakeProcess service = MakeProcess(8, "svchost.exe");
  service.grants = kGrantsNothing;
  FakeProcesses().processes = {service};
  EXPECT_TRUE(OpenOnce(kTimesOnly));
  EXPECT_EQ(FakeProcesses().tokenAccess, std::vector<DWORD>{TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY});
  EXPECT_FALSE(FakeProcesses().debugPrivilegeEnabled);
}

// Processes that open never touch the token; a process that does not exist
// is not asked again; a host whose token lacks the privilege asks for it
// once, not for every refusing process.
TEST_F(ProcessAccessTest, PrivilegeOnlyWhereItStillGainsSomething) {
  FakeProcesses().processes = {MakeProcess(8, "a.exe"), MakeProcess(12, "b.exe"), MakeProcess(16, "c.exe")};
  FakeProcesses().processes[1].grants = FakeProcesses().processes[2].grants = kGrantsNothing;
  FakeProcesses().debugPrivilegeHeld = false;
  ProcessAccess access = BeginProcessAccess();
  for (DWORD id : {8u, 20u}) {
    HANDLE process = OpenProcessForQuery(&access, id, kTimesOnly);
    if (process != nullptr) process_platform::CloseHandle(process);
  }
  EXPECT_TRUE(FakeProcesses().tokenAccess.empty());
  EXPECT_EQ(FakeProcesses().opens.size(), 2u);
  for (DWORD id : {12u, 16u}) EXPECT_EQ(OpenProcessForQuery(&access, id, kTimesOnly), nullptr);
  EXPECT_EQ(FakeProcesses().tokenAccess.size(), 1u);
  EXPECT_FALSE(FakeProcesses().debugPrivilegeEnabled);
}

TEST_F(ProcessAccessTest, PrivilegeStepFailingCostsOnlyTheProcessesThatNeedIt) {
  for (const char* failing : {"OpenProcessToken", "LookupPrivilegeValueA", "AdjustTokenPrivileges"}) {
    SetUp();
    FakeProcess service = MakeProcess(8, "svchost.exe");
    service.grants = kGrantsNothing;
    FakeProcesses().processes = {service, MakeProcess(12, "a.exe")};
    fakes::FailOperation(failing);
    ProcessAccess access = BeginProcessAccess();
    EXPECT_EQ(OpenProcessForQuery(&access, 8, kTimesOnly), nullptr) << failing;
    HANDLE other = OpenProcessForQuery(&access, 12, kTimesOnly);
    EXPECT_NE(other, nullptr) << failing;
    if (other != nullptr) process_platform::CloseHandle(other);
    EXPECT_FALSE(FakeProcesses().debugPrivilegeEnabled) << failing;
    EXPECT_EQ(fakes::OutstandingSummary(), "") << failing;
  }
}

// A whole sampling on Vista and later over a machine of every kind of
// process: the limited right alone is ever asked, lsass included, and the
// token ends as it began.
TEST_F(ProcessAccessTest, WholeSamplingAsksOnlyTheLimitedRightFromVistaOn) {
  FakeProcessPlatform& fake = FakeProcesses();
  SetFakeWindowsMajor(10);
  fake.processes = {MakeProcess(500, "lsass.exe"), MakeProcess(600, "csrss.exe"), MakeProcess(700, "svchost.exe"),
                    MakeProcess(800, "host.exe")};
  fake.processes[0].grants = fake.processes[1].grants = kGrantsLimitedOnly;
  fake.processes[0].grantsWithDebug = fake.processes[1].grantsWithDebug = kGrantsLimitedOnly;
  fake.processes[2].grants = kGrantsNothing;
  for (FakeProcess& process : fake.processes) {
    process.times = {{40000000, 0}, {50000000, 0}};
    process.workingSet = 1 << 20;
  }
  ProcessList list = {};
  ASSERT_EQ(getProcessList(&list), 4);
  int32_t total = 0;
  EXPECT_TRUE(getProcessList2(&total, &list));
  for (const FakeOpenCall& open : fake.opens) EXPECT_EQ(open.access, kLimited) << open.processId;
  // Times and memory of every one, the protected ones too.
  EXPECT_EQ(Usages(list), (std::vector<int>{25, 25, 25, 25}));
  for (size_t i = 0; i < list.count; ++i) EXPECT_EQ(list.entries[i].workingSet, 1u << 20) << i;
  EXPECT_FALSE(fake.debugPrivilegeEnabled);
  FreeProcessList(&list);
}

}  // namespace
