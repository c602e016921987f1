#include <string>
#include <vector>

#include "process/process_platform.h"
#include "process/process_snapshot.h"
#include "process_test_fixture.h"

namespace {

class ProcessSnapshot : public ProcessTest {
 protected:
  void TearDown() override {
    FreeProcessList(&list);
    ProcessTest::TearDown();
  }
  std::vector<DWORD> ListedIds() const {
    std::vector<DWORD> ids;
    for (size_t i = 0; i < list.count; ++i) ids.push_back(list.entries[i].processId);
    return ids;
  }
  void MakeMachine(DWORD processCount) {
    for (DWORD i = 0; i < processCount; ++i) FakeProcesses().processes.push_back(MakeProcess(100 + 4 * i, "p.exe"));
  }
  ProcessList list = {};
};

TEST_F(ProcessSnapshot, SkipsIdleAndSystemAndKeepsSnapshotOrderAndFields) {
  FakeProcess b = MakeProcess(700, "b.exe");
  b.parentProcessId = 12;
  b.threadCount = 3;
  b.basePriority = 13;
  FakeProcesses().processes = {MakeProcess(0, "[System Process]"), MakeProcess(4, "System"), b, MakeProcess(8, "a.exe"),
                               MakeProcess(5, "c.exe")};
  EXPECT_EQ(getProcessList(&list), 3);
  EXPECT_EQ(ListedIds(), (std::vector<DWORD>{700, 8, 5}));
  EXPECT_EQ(FakeProcesses().snapshotFlags, std::vector<DWORD>{TH32CS_SNAPPROCESS});
  const ProcessEntry& first = list.entries[0];
  EXPECT_STREQ(first.exeName, "b.exe");
  EXPECT_EQ(first.parentProcessId, 12u);
  EXPECT_EQ(first.threadCount, 3u);
  EXPECT_EQ(first.basePriority, 13);
  EXPECT_EQ(first.cpuUsage, 0);
  EXPECT_EQ(first.cpuTimeNow + first.cpuTimePrev + first.workingSet + first.pagefileUsage, 0u);
}

TEST_F(ProcessSnapshot, OnlyIdleAndSystemGiveAnEmptyListAndZero) {
  FakeProcesses().processes = {MakeProcess(0, "[System Process]"), MakeProcess(4, "System")};
  EXPECT_EQ(getProcessList(&list), 0);
  EXPECT_EQ(list.count, 0u);
}

TEST_F(ProcessSnapshot, NoSnapshotOrNoFirstEntryGivesMinusOne) {
  MakeMachine(3);
  for (const char* operation : {"CreateToolhelp32Snapshot", "Process32First"}) {
    fakes::ResetFaults();
    fakes::FailOperation(operation);
    EXPECT_EQ(getProcessList(&list), -1) << operation;
    EXPECT_EQ(list.count, 0u) << operation;
    EXPECT_EQ(fakes::OutstandingSummary(), "") << operation;
  }
}

TEST_F(ProcessSnapshot, ListGrowsPastManyDoublingsInOrder) {
  MakeMachine(300);
  EXPECT_EQ(getProcessList(&list), 300);
  ASSERT_EQ(list.count, 300u);
  for (size_t i = 0; i < list.count; ++i) ASSERT_EQ(list.entries[i].processId, 100 + 4 * i) << i;
}

TEST_F(ProcessSnapshot, ListThatCannotGrowKeepsTheProcessesListedSoFar) {
  MakeMachine(100);
  fakes::FailOperation("HeapReAlloc", 1);
  EXPECT_EQ(getProcessList(&list), static_cast<int>(kFirstProcessListCapacity));
  ASSERT_EQ(list.count, kFirstProcessListCapacity);
  EXPECT_EQ(list.entries[63].processId, 100u + 4 * 63);

  FreeProcessList(&list);
  fakes::ResetFaults();
  fakes::FailOperation("HeapAlloc", 1);
  EXPECT_EQ(getProcessList(&list), 0);
  EXPECT_EQ(list.count, 0u);
}

TEST_F(ProcessSnapshot, LongNameIsCutTo127CharactersAndTerminated) {
  FakeProcesses().processes = {MakeProcess(8, std::string(200, 'n') + ".exe")};
  getProcessList(&list);
  ASSERT_EQ(list.count, 1u);
  EXPECT_EQ(std::string(list.entries[0].exeName), std::string(127, 'n'));
}

// Run in code page 932 (tests/process/CMakeLists.txt), where 0x82 0xA0 is
// one character.
TEST_F(ProcessSnapshot, NameIsCutBeforeADoubleByteCharacterThatWouldNotFit) {
  if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
  struct Case {
    std::string name;
    std::string fitted;
  };
  const std::string dbcs = "\x82\xA0";
  const std::vector<Case> cases = {
      {std::string(127, 'a'), std::string(127, 'a')},
      {std::string(128, 'a'), std::string(127, 'a')},
      {std::string(125, 'a') + dbcs + "b", std::string(125, 'a') + dbcs},
      {std::string(126, 'a') + dbcs, std::string(126, 'a')},  // the pair would need bytes 127 and 128
      {std::string(120, 'a') + dbcs + dbcs + dbcs + dbcs, std::string(120, 'a') + dbcs + dbcs + dbcs},
      {"x\x82", "x\x82"},  // a lead byte without its trail stays a byte of its own
  };
  for (const Case& c : cases) {
    char fitted[128];
    memset(fitted, 'z', sizeof fitted);
    FitExeName(fitted, c.name.c_str());
    EXPECT_EQ(std::string(fitted), c.fitted) << c.name.size();
  }
}

}  // namespace
