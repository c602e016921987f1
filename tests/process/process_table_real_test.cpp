// The system process table of the CPU fallback on the real platform (Wine's
// NtQuerySystemInformation through the real seam), in both builds: the walk
// along NextEntryOffset finds this very process by its identifier, with the
// kernel plus user time that its own times report, so the entry layout the
// build reads is the one the platform writes. The fakes lay the table out with
// the same header and cannot show that.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include "process/cpu_arithmetic.h"
#include "process/process_table_fallback.h"

namespace {

uint64_t OwnCpuTime() {
  FILETIME creation, exit, kernel, user;
  EXPECT_TRUE(GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user));
  return FileTimeCount(kernel) + FileTimeCount(user);
}

// Keeps this thread busy until the process has used `units` of 100 ns more.
void Spin(uint64_t units) {
  volatile unsigned long counter = 0;
  for (uint64_t start = OwnCpuTime(); OwnCpuTime() - start < units;)
    for (int i = 0; i < 100000; ++i) ++counter;
}

// One reading of the table, as one sampling pass makes it.
int ReadOnce(DWORD processId, uint64_t* thisProcess, uint64_t* allProcesses, int32_t* usage, TableProcess* found) {
  ProcessTable table = {};
  int status = QueryProcessTimesFallback(&table, processId, thisProcess, allProcesses, usage, found);
  ReleaseProcessTable(&table);
  return status;
}

// Per-process times of the platform advance in scheduler ticks.
const uint64_t kTick = 200000;  // 20 ms

TEST(RealProcessTable, FindsThisProcessWithItsOwnTimes) {
  Spin(3000000);  // 300 ms, well above a tick
  uint64_t before = OwnCpuTime();
  uint64_t thisProcess = 0, allProcesses = 0;
  TableProcess found;
  int32_t usage = -1;
  ASSERT_EQ(ReadOnce(GetCurrentProcessId(), &thisProcess, &allProcesses, &usage, &found), 0);
  uint64_t after = OwnCpuTime();
  EXPECT_GE(thisProcess + kTick, before);
  EXPECT_LE(thisProcess, after + kTick);
  EXPECT_GT(allProcesses, thisProcess);  // the table holds Wine's services and the idle process too
  EXPECT_GE(usage, 0);
  EXPECT_LE(usage, 100);
}

// The creation time and the memory counters lie where the build reads them:
// the creation time is GetProcessTimes's exactly, and the working set and
// committed memory are those GetProcessMemoryInfo gives, give or take the
// pages touched in between.
TEST(RealProcessTable, GivesThisProcessesCreationTimeAndMemoryFigures) {
  FILETIME creation, exit, kernel, user;
  ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user));
  PROCESS_MEMORY_COUNTERS memory = {};
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory));
  uint64_t thisProcess = 0, allProcesses = 0;
  int32_t usage = -1;
  TableProcess found = {};
  ASSERT_EQ(ReadOnce(GetCurrentProcessId(), &thisProcess, &allProcesses, &usage, &found), 0);
  ASSERT_TRUE(found.listed);
  EXPECT_EQ(found.creationTime, FileTimeCount(creation));
  EXPECT_GE(found.workingSet, memory.WorkingSetSize / 2);
  EXPECT_LE(found.workingSet, uint64_t{memory.WorkingSetSize} * 2);
  EXPECT_GE(found.pagefileUsage, memory.PagefileUsage / 2);
  EXPECT_LE(found.pagefileUsage, uint64_t{memory.PagefileUsage} * 2);
}

TEST(RealProcessTable, SecondReadingMeasuresTheSpinBetween) {
  uint64_t thisProcess = 0, allProcesses = 0;
  TableProcess found;
  int32_t usage = -1;
  ASSERT_EQ(ReadOnce(GetCurrentProcessId(), &thisProcess, &allProcesses, &usage, &found), 0);
  uint64_t first = thisProcess, firstAll = allProcesses;
  Spin(3000000);
  ASSERT_EQ(ReadOnce(GetCurrentProcessId(), &thisProcess, &allProcesses, &usage, &found), 0);
  EXPECT_GE(thisProcess - first + kTick, 3000000u);
  // The all-processes sum may even shrink (processes that ended in between
  // leave it), so the usage is not bounded here; it is read, not checked.
  EXPECT_NE(allProcesses, firstAll);
}

TEST(RealProcessTable, IdentifierNotInTheTableGetsNoUsage) {
  uint64_t thisProcess = 0, allProcesses = 0;
  TableProcess found;
  int32_t usage = -1;
  // Identifiers are multiples of 4; this one is never handed out.
  ASSERT_EQ(ReadOnce(0xFFFFFFF1u, &thisProcess, &allProcesses, &usage, &found), 0);
  EXPECT_EQ(thisProcess, 0u);
  EXPECT_EQ(usage, 0);
  EXPECT_GT(allProcesses, 0u);
}

}  // namespace
