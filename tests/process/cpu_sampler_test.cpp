#include <algorithm>
#include <vector>

#include "process/cpu_sampler.h"
#include "process/measured_clock.h"
#include "process/process_snapshot.h"
#include "process/process_table_fallback.h"
#include "process/system_times.h"
#include "process_test_fixture.h"

namespace {

const int32_t kUntouched = 77;

// A machine of four processors whose wall clock advances only in the pause,
// by exactly one second: W is 10,000,000.
class CpuSampler : public ProcessTest {
 protected:
  void TearDown() override {
    FreeProcessList(&list);
    ProcessTest::TearDown();
  }
  FakeProcess& Add(DWORD processId, std::vector<FakeTimes> times) {
    FakeProcesses().processes.push_back(MakeProcess(processId, "p.exe"));
    FakeProcesses().processes.back().times = times;
    return FakeProcesses().processes.back();
  }
  FakeProcess& AddUnopenable(DWORD processId) {
    FakeProcess& process = Add(processId, {});
    process.grants = process.grantsWithDebug = kGrantsNothing;
    return process;
  }
  int Sample() {
    EXPECT_EQ(getProcessList(&list), static_cast<int>(FakeProcesses().processes.size()));
    return getProcessList2(&total, &list);
  }
  ProcessList list = {};
  int32_t total = kUntouched;
};

TEST_F(CpuSampler, ProcessUsingOneOfFourProcessorsGets25AndTheMachineItsTotal) {
  Add(8, {{40000000, 40000000}, {46000000, 44000000}});  // +10,000,000 of kernel and user in the second
  Add(12, {{500, 700}, {500, 700}});
  FakeProcesses().systemTimes = {{1000, 2000, 1000}, {1250, 2500, 1500}};
  EXPECT_EQ(Sample(), 1);
  EXPECT_EQ(Usages(list), (std::vector<int>{25, 0}));
  EXPECT_EQ(total, 75);
  EXPECT_EQ(list.entries[0].cpuTimeNow, 90000000u / 4);
  EXPECT_EQ(list.entries[0].cpuTimePrev, 90000000u / 4);
  EXPECT_EQ(FakeProcesses().sleeps, std::vector<DWORD>{1000});
  EXPECT_FLOAT_EQ(MeasuredClockGHz, 2.60f);
}

// A loaded machine whose pause took two seconds: the usage is over the
// measured interval, not over the pause's nominal length.
TEST_F(CpuSampler, UsageDividesByTheMeasuredWallClockInterval) {
  FakeProcesses().wallClockPerSleptMs = 20000;
  Add(8, {{40000000, 0}, {80000000, 0}});  // T grows by 10,000,000 on four processors
  EXPECT_EQ(Sample(), 1);
  EXPECT_EQ(Usages(list), std::vector<int>{50});
}

TEST_F(CpuSampler, ClockFiguresFromTheCountedCycles) {
  Add(8, {{1, 1}});
  struct Case {
    uint64_t cycles;
    float ghz;
  };
  for (const Case& c : {Case{1000000000ull, 1.01f}, Case{2593000000ull, 2.60f}, Case{3000000000ull, 3.01f}}) {
    FakeProcesses().cyclesPerSleep = c.cycles;
    FreeProcessList(&list);
    EXPECT_EQ(Sample(), 1);
    EXPECT_FLOAT_EQ(MeasuredClockGHz, c.ghz) << c.cycles;
  }
}

TEST_F(CpuSampler, FirstSampleBelowOneUnitPerProcessorCountsAsNone) {
  Add(8, {{3, 0}, {10000003, 0}});  // T = 3 / 4 = 0 in the first pass
  Add(12, {{4, 0}, {10000004, 0}});  // T = 1: a sample
  EXPECT_EQ(Sample(), 1);
  EXPECT_EQ(Usages(list), (std::vector<int>{0, 25}));
}

TEST_F(CpuSampler, WallClockStandingStillEndsBeforeTheSecondPassWithEveryUsageZero) {
  FakeProcesses().wallClockPerSleptMs = 0;
  Add(8, {{4000000, 0}, {8000000, 0}});
  AddUnopenable(12);
  FakeProcesses().tables = {{{12, 300, 200}, {8, 0, 500}}};  // a since-boot share of 50 in the first pass
  EXPECT_EQ(Sample(), 0);
  EXPECT_EQ(Usages(list), (std::vector<int>{0, 0}));
  EXPECT_EQ(total, kUntouched);
  EXPECT_EQ(FakeProcesses().processes[0].timesCalls, 1);
  // The clock was measured in the pause before the second pass: it counts.
  EXPECT_FLOAT_EQ(MeasuredClockGHz, 2.60f);
}

TEST_F(CpuSampler, FirstWallClockReadingOfZeroLeavesNoInterval) {
  FakeProcesses().wallClock = 0;
  Add(8, {{4000000, 0}, {8000000, 0}});
  EXPECT_EQ(Sample(), 0);
  EXPECT_EQ(Usages(list), std::vector<int>{0});
}

TEST_F(CpuSampler, SystemTimesFailingInTheFirstPassStopsBeforeTheClock) {
  AddUnopenable(12);
  FakeProcesses().tables = {{{12, 300, 200}, {8, 0, 500}}};
  MeasuredClockGHz = 1.5f;
  fakes::FailOperation("GetSystemTimes", 1);
  EXPECT_EQ(Sample(), 0);
  EXPECT_EQ(Usages(list), std::vector<int>{0});
  EXPECT_EQ(total, kUntouched);
  EXPECT_FLOAT_EQ(MeasuredClockGHz, 1.5f);
  EXPECT_TRUE(FakeProcesses().sleeps.empty());
}

TEST_F(CpuSampler, SystemTimesFailingInTheSecondPassGivesTotalMinusOneAndResultOne) {
  Add(8, {{40000000, 0}, {50000000, 0}});
  fakes::FailOperation("GetSystemTimes", 2);
  EXPECT_EQ(Sample(), 1);
  EXPECT_EQ(total, -1);
  EXPECT_EQ(Usages(list), std::vector<int>{25});
}

TEST_F(CpuSampler, MachineTimesThatDidNotAdvanceGiveATotalOfZero) {
  Add(8, {{1, 1}});
  FakeProcesses().systemTimes = {{1000, 2000, 1000}};
  EXPECT_EQ(Sample(), 1);
  EXPECT_EQ(total, 0);
}

TEST_F(CpuSampler, EmptyListMeasuresNothing) {
  MeasuredClockGHz = 1.5f;
  EXPECT_EQ(getProcessList2(&total, &list), 0);
  EXPECT_EQ(total, kUntouched);
  EXPECT_FLOAT_EQ(MeasuredClockGHz, 1.5f);
  EXPECT_TRUE(fakes::OperationsCalled().empty());
}

TEST_F(CpuSampler, ProcessTimesFailingLeavesTheRecordUnchanged) {
  Add(8, {});  // fails in both passes
  Add(12, {{40000000, 0}, {50000000, 0}});  // its second answer fails below
  Add(16, {{40000000, 0}, {50000000, 0}});
  fakes::FailOperation("GetProcessTimes", 5);  // the second pass's call of process 12
  EXPECT_EQ(Sample(), 1);
  EXPECT_EQ(Usages(list), (std::vector<int>{0, 0, 25}));
  EXPECT_EQ(list.entries[0].cpuTimeNow + list.entries[0].cpuTimePrev, 0u);
  EXPECT_EQ(list.entries[1].cpuTimeNow, 10000000u);
}

TEST_F(CpuSampler, UnopenableProcessIsSampledThroughTheProcessTable) {
  Add(8, {{1, 1}});
  AddUnopenable(12);
  FakeProcesses().tables = {{{0, 900, 0}, {12, 30, 20}, {8, 40, 10}},  // all 1000
                            {{0, 1000, 0}, {12, 60, 40}, {8, 40, 60}}};  // all 1200, process 12 +50
  EXPECT_EQ(Sample(), 1);
  EXPECT_EQ(Usages(list), (std::vector<int>{0, 25}));
  // Through the table the fields hold this process's sum and the sum of all.
  EXPECT_EQ(list.entries[1].cpuTimePrev, 100u);
  EXPECT_EQ(list.entries[1].cpuTimeNow, 1200u);
  EXPECT_EQ(FakeProcesses().tableLengths, (std::vector<ULONG>{0x20000, 0x20000}));
}

TEST_F(CpuSampler, ProcessTableThatCannotBeReadGivesZero) {
  struct Case {
    const char* what;
    void (*arrange)();
  };
  const std::vector<Case> cases = {
      {"table beyond the bound", [] { FakeProcesses().tableTailBytes = kMaxProcessTableBytes; }},
      {"no NtQuerySystemInformation", [] { FakeProcesses().ntQueryMissing = true; }},
      {"NtQuerySystemInformation fails", [] { fakes::FailOperation("NtQuerySystemInformation"); }},
      // Blocks 1 and 2 are the list and the sampler's; 3 and 4 the two tables.
      {"no buffer",
       [] {
         fakes::FailOperation("HeapAlloc", 3);
         fakes::FailOperation("HeapAlloc", 4);
       }},
  };
  for (const Case& c : cases) {
    FreeProcessList(&list);
    SetUp();
    Add(8, {{40000000, 0}, {50000000, 0}});
    AddUnopenable(12);
    FakeProcesses().tables = {{{0, 900, 0}, {12, 30, 20}, {8, 40, 10}}, {{0, 1000, 0}, {12, 60, 40}, {8, 40, 60}}};
    c.arrange();
    EXPECT_EQ(Sample(), 1) << c.what;
    EXPECT_EQ(Usages(list), (std::vector<int>{25, 0})) << c.what;
    EXPECT_EQ(fakes::OutstandingSummary(), "block=1") << c.what;  // the list alone
  }
}

// A process reached one way in the first pass and the other way in the
// second, or gone from the table, has no interval measurement: 0.
TEST_F(CpuSampler, ProcessSampledTwoWaysOrGoneFromTheTableGetsZero) {
  struct Case {
    const char* what;
    std::vector<int> failingOpens;  // OpenProcess calls that fail (one a pass: no debug privilege to retry with)
    std::vector<std::vector<FakeTableRow>> tables;
    const char* failingInTheFirstPass = nullptr;  // an operation whose first call fails
  };
  const std::vector<Case> cases = {
      // Own times T = 1,000,000 first; the mixed fields would give 3.
      {"opened, then only in the table", {2}, {{{0, 100000000, 0}, {8, 5000000, 0}}}},
      // The table first (a share of 5 since boot); the mixed fields would give -39.
      {"in the table, then opened", {1}, {{{0, 95000000, 0}, {8, 5000000, 0}}}},
      // The fields would give -2500.
      {"in the table, then gone from it", {1, 2}, {{{0, 95000000, 0}, {8, 5000000, 0}}, {{0, 100200000, 0}}}},
      // Not sampled first: fields without a first sample would give the
      // share since boot, 5, through the table.
      {"opened but its times failed, then only in the table",
       {2},
       {{{0, 95000000, 0}, {8, 5000000, 0}}},
       "GetProcessTimes"},
      {"the table unreadable, then readable",
       {1, 2},
       {{{0, 95000000, 0}, {8, 5000000, 0}}},
       "NtQuerySystemInformation"},
  };
  for (const Case& c : cases) {
    FreeProcessList(&list);
    SetUp();
    Add(8, {{4000000, 0}, {40000000, 0}});
    FakeProcesses().debugPrivilegeHeld = false;
    for (int call : c.failingOpens) fakes::FailOperation("OpenProcess", call);
    if (c.failingInTheFirstPass != nullptr) fakes::FailOperation(c.failingInTheFirstPass, 1);
    FakeProcesses().tables = c.tables;
    EXPECT_EQ(Sample(), 1) << c.what;
    EXPECT_EQ(Usages(list), std::vector<int>{0}) << c.what;
  }
}

// Without room to note how the first pass sampled each process the usage
// cannot be measured, but the clock still is.
TEST_F(CpuSampler, NoRoomForTheFirstPassesWaysStillMeasuresTheClock) {
  Add(8, {{40000000, 0}, {50000000, 0}});
  fakes::FailOperation("HeapAlloc", 2);  // the first is the list's
  EXPECT_EQ(Sample(), 0);
  EXPECT_EQ(Usages(list), std::vector<int>{0});
  EXPECT_EQ(total, kUntouched);
  EXPECT_FLOAT_EQ(MeasuredClockGHz, 2.60f);
  EXPECT_EQ(FakeProcesses().processes[0].timesCalls, 1);
}

// The first pass's interval is 0: it only takes the starting samples, even
// of a record that arrives with a previous sample.
TEST_F(CpuSampler, FirstPassNeverDividesByItsEmptyInterval) {
  Add(8, {{40000000, 0}, {50000000, 0}});
  ASSERT_EQ(getProcessList(&list), 1);
  list.entries[0].cpuTimePrev = 5;
  EXPECT_EQ(getProcessList2(&total, &list), 1);
  EXPECT_EQ(Usages(list), std::vector<int>{25});  // from the first pass's T, not from 5
}

// The machine's time moves with the sampler's own calls as well as in the
// pause, so every reading tells where it was taken. Timeline, in seconds:
// 0 wall clock; 0-0.5 process times; 0.5 system times; 0.5-0.7 spent in
// them; 0.7 counter; 0.7-1.7 pause; 1.7 counter; 1.7 wall clock (W = 1.7);
// 1.7-2.0 process times; 2.0 system times.
TEST_F(CpuSampler, EveryReadingAtItsPlaceInThePasses) {
  FakeProcessPlatform& fake = FakeProcesses();
  fake.callTime["GetProcessTimes"] = {5000000, 3000000};
  fake.callTime["GetSystemTimes"] = {2000000};
  fake.cyclesPer100ns = 250;  // 2.5 GHz while busy, the pause still 2,593,000,000 cycles
  fake.systemTimesOfTheMachine = true;
  Add(8, {{40000000, 0}, {57000000, 0}});  // T grows by 4,250,000: 25.5% of 1.7 s
  EXPECT_EQ(Sample(), 1);
  // A wall clock read after the records would give W = 1.5 s (28) or 1.2 s (35).
  EXPECT_EQ(Usages(list), std::vector<int>{25});
  // Busy 0.5 s of 1.5 s. Sampled before the first records: 1.0 of 2.0 (50);
  // the total taken before the second records: 0.2 of 1.2 (16).
  EXPECT_EQ(total, 33);
  // The counter around anything more than the pause counts at least another
  // 0.2 s of 2.5 GHz: 3.10 or more.
  EXPECT_FLOAT_EQ(MeasuredClockGHz, 2.60f);
}

// The share divides by every active processor of every group: a 96-thread
// machine of two groups, and a 32-bit process under WOW64 on 48, whose
// GetSystemInfo would say 64 and 32. A process using 75 % of the machine
// reads 75, not 112 or 150.
TEST_F(CpuSampler, ShareCountsEveryProcessorOfEveryGroup) {
  struct Case {
    const char* what;
    DWORD processors, perGroup;
    bool countMissing;
  };
  const std::vector<Case> cases = {
      {"two groups", 96, 64, false},
      {"one group", 48, 64, false},
      {"before Windows 7, GetNativeSystemInfo", 48, 64, true},
      {"no processors reported", 0, 64, true},
  };
  for (const Case& c : cases) {
    FreeProcessList(&list);
    SetUp();
    FakeProcesses().processors = c.processors;
    FakeProcesses().processorsPerGroup = c.perGroup;
    FakeProcesses().activeProcessorCountMissing = c.countMissing;
    uint64_t busy = uint64_t{std::max<DWORD>(c.processors, 1)} * 7500000;  // 75 % of one second
    Add(8, {{1000000000, 0}, {1000000000 + busy, 0}});
    EXPECT_EQ(Sample(), 1) << c.what;
    EXPECT_EQ(Usages(list), std::vector<int>{75}) << c.what;
    EXPECT_EQ(FakeProcesses().processorGroupsAsked, std::vector<DWORD>{0xFFFF}) << c.what;
  }
}

// Samples that would give more than the whole machine or less than nothing
// (-222 from the own times of a new process, 104 from the table) are
// bounded; an identifier freed and reused during the pause names another
// process, with another creation time, which gets no usage from the first
// one's times.
TEST_F(CpuSampler, UsageStaysWithin0To100AndAReusedIdentifierGetsNone) {
  struct Case {
    const char* what;
    std::vector<FakeTimes> times;
    std::vector<uint64_t> creationTimes;
    int usage;
  };
  const std::vector<Case> cases = {
      {"the same process", {{40000000, 0}, {50000000, 0}}, {7, 7}, 25},
      {"reused: the new one has used less", {{940000000, 0}, {50000000, 0}}, {7, 9}, 0},
      {"reused: the new one has used more", {{0, 4}, {50000000, 0}}, {7, 9}, 0},
      {"more than the machine", {{4, 0}, {50000004, 0}}, {7, 7}, 100},
      {"times that went back", {{940000000, 0}, {50000000, 0}}, {7, 7}, 0},
  };
  for (const Case& c : cases) {
    FreeProcessList(&list);
    SetUp();
    Add(8, c.times).creationTimes = c.creationTimes;
    EXPECT_EQ(Sample(), 1) << c.what;
    EXPECT_EQ(Usages(list), std::vector<int>{c.usage}) << c.what;
  }
}

TEST_F(CpuSampler, ReusedIdentifierInTheProcessTableGetsNone) {
  struct Case {
    const char* what;
    uint64_t secondCreateTime;
    int usage;
  };
  for (const Case& c : {Case{"the same process", 7, 25}, Case{"another process since", 9, 0}}) {
    FreeProcessList(&list);
    SetUp();
    AddUnopenable(12);
    // The new process's sum is below the old one's: -222 without the test.
    FakeProcesses().tables = {{{0, 900, 0, 0}, {12, 30, 20, 7}}, {{0, 1050, 0, 0}, {12, 60, 40, c.secondCreateTime}}};
    EXPECT_EQ(Sample(), 1) << c.what;
    EXPECT_EQ(Usages(list), std::vector<int>{c.usage}) << c.what;
  }
}

// Sleep overran by 31 ms (two clock ticks of 15.6 ms): 3.093e9 cycles in
// 1.031 s are 3.00 GHz, one hundredth up as ever: 3.01, not 3.10. Where the
// performance counter cannot be read, the nominal second.
TEST_F(CpuSampler, ClockDividesByThePauseAsMeasured) {
  struct Case {
    const char* what;
    DWORD overrunMs;
    bool counterFails;
    float ghz;
  };
  const std::vector<Case> cases = {
      {"overrun by 31 ms", 31, false, 3.01f},
      {"no counter", 31, true, 3.10f},
  };
  for (const Case& c : cases) {
    FreeProcessList(&list);
    SetUp();
    Add(8, {{1, 1}});
    FakeProcesses().cyclesPerSleep = 3093000000ull;
    FakeProcesses().sleepOverrunMs = c.overrunMs;
    FakeProcesses().performanceCounterFails = c.counterFails;
    EXPECT_EQ(Sample(), 1) << c.what;
    EXPECT_FLOAT_EQ(MeasuredClockGHz, c.ghz) << c.what;
  }
}

// The table of a real machine is larger than the first buffer and grows
// between two calls: asked again into the length the system answered, with
// room to grow, until it fits; never beyond the bound.
TEST_F(CpuSampler, ProcessTableIsSizedByWhatTheSystemAnswers) {
  struct Case {
    const char* what;
    ULONG tail, growth;
    int callsPerPass;  // 0: as many as the bounds allow, the usage then 0
  };
  const ULONG k200Processes = 251 * 1024;  // a 64-bit desktop of 200 processes and 2,400 threads
  const std::vector<Case> cases = {
      {"fits at once", 0, 0, 1},
      {"a desktop's table", k200Processes, 0, 2},
      {"growing by 50 KiB between calls", k200Processes, 50 * 1024, 2},
      {"growing faster than any room", k200Processes, 0x800000, 0},
      {"beyond the bound", kMaxProcessTableBytes, 0, 0},
  };
  for (const Case& c : cases) {
    FreeProcessList(&list);
    SetUp();
    AddUnopenable(12);
    const std::vector<FakeTableRow> first = {{0, 900, 0}, {12, 30, 20}}, second = {{0, 1050, 0}, {12, 60, 40}};
    FakeProcesses().tables.assign(std::max(c.callsPerPass, 1), first);
    FakeProcesses().tables.push_back(second);
    FakeProcesses().tableTailBytes = c.tail;
    FakeProcesses().tableGrowthPerCall = c.growth;
    EXPECT_EQ(Sample(), 1) << c.what;
    const std::vector<ULONG>& lengths = FakeProcesses().tableLengths;
    EXPECT_EQ(lengths.front(), kFirstProcessTableBytes) << c.what;
    for (ULONG length : lengths) EXPECT_LE(length, kMaxProcessTableBytes) << c.what;
    if (c.callsPerPass != 0) {
      EXPECT_EQ(lengths.size(), 2u * c.callsPerPass) << c.what;
      EXPECT_EQ(Usages(list), std::vector<int>{25}) << c.what;
    } else {
      EXPECT_GE(lengths.size(), 4u) << c.what;
      EXPECT_LE(lengths.size(), 2u * kProcessTableAttempts) << c.what;
      EXPECT_EQ(Usages(list), std::vector<int>{0}) << c.what;
    }
    EXPECT_EQ(fakes::OutstandingSummary(), "block=1") << c.what;  // the list alone
  }
}

// A desktop whose host is not elevated: most processes refuse every right.
// The table is read once a pass however many of them need it, and each one
// finds its own entry there, its memory figures included; one whose
// identifier a new process took over gets no usage, one gone gets nothing.
TEST_F(CpuSampler, FiftyUnopenableProcessesCostOneTableReadAPass) {
  Add(8, {{40000000, 0}, {50000000, 0}});
  std::vector<FakeTableRow> first = {{0, 100000, 0}}, second = {{0, 100000 + 1000000, 0}};
  for (DWORD i = 0; i < 50; ++i) {
    DWORD id = 100 + 4 * i;
    AddUnopenable(id);
    first.push_back({id, 1000, 0, 7 + i, 4096 * (i + 1), 8192 * (i + 1)});
    second.push_back({id, 1000 + 20000 * i, 0, 7 + i, 1, 1});
  }
  second[3].createTime = 99;  // identifier 108 taken over by a new process
  second.pop_back();  // the last one ended
  // All processes' sums: 150,000 first; 1,100,000 + 49,000 + 20,000 x 1176 then.
  const uint64_t allDelta = 1100000 + 49000 + 20000 * 1176 - 150000;
  FakeProcesses().tables = {first, second};
  EXPECT_EQ(Sample(), 1);
  EXPECT_EQ(FakeProcesses().ntQueryCalls, 2);
  EXPECT_EQ(FakeProcesses().tableLengths, (std::vector<ULONG>{kFirstProcessTableBytes, kFirstProcessTableBytes}));
  ASSERT_EQ(list.count, 51u);
  EXPECT_EQ(list.entries[0].cpuUsage, 25);
  for (size_t i = 0; i < 50; ++i) {
    const ProcessEntry& record = list.entries[1 + i];
    int expected = i == 2 || i == 49 ? 0 : static_cast<int>(20000 * i * 100 / allDelta);
    EXPECT_EQ(record.cpuUsage, expected) << i;
    // The first pass's figures: the second reading's are not taken.
    EXPECT_EQ(record.workingSet, 4096 * (i + 1)) << i;
    EXPECT_EQ(record.pagefileUsage, 8192 * (i + 1)) << i;
  }
  EXPECT_EQ(list.entries[1 + 48].cpuUsage, 3);
  EXPECT_EQ(fakes::OutstandingSummary(), "block=1");  // the list alone
}

// A process that cannot be opened keeps "0 B" where the table does not give
// its figures: not listed, or the table unreadable in the first pass.
TEST_F(CpuSampler, UnopenableProcessWithoutTableFiguresKeepsNoMemory) {
  struct Case {
    const char* what;
    std::vector<std::vector<FakeTableRow>> tables;
    const char* failing;
  };
  const std::vector<Case> cases = {
      {"not listed", {{{0, 900, 0}, {16, 30, 20, 1, 4096, 4096}}}, nullptr},
      {"table unreadable first", {{{0, 900, 0}, {12, 30, 20, 1, 4096, 4096}}}, "NtQuerySystemInformation"},
  };
  for (const Case& c : cases) {
    FreeProcessList(&list);
    SetUp();
    AddUnopenable(12);
    FakeProcesses().tables = c.tables;
    if (c.failing != nullptr) fakes::FailOperation(c.failing, 1);
    EXPECT_EQ(Sample(), 1) << c.what;
    EXPECT_EQ(list.entries[0].workingSet + list.entries[0].pagefileUsage, 0u) << c.what;
    EXPECT_EQ(FakeProcesses().ntQueryCalls, c.failing != nullptr ? 1 : 2) << c.what;
  }
}

class ProcessTableFallback : public ProcessTest {};

TEST_F(ProcessTableFallback, FirstSampleIsTheShareSinceBootAndTheLastEntryCounts) {
  FakeProcesses().tables = {{{0, 800, 0}, {9, 100, 50}, {12, 30, 20, 5, 8192, 12288}}};
  ProcessTable table = {};
  uint64_t thisProcess = 0, allProcesses = 0;
  int32_t usage = kUntouched;
  TableProcess found;
  EXPECT_EQ(QueryProcessTimesFallback(&table, 12, &thisProcess, &allProcesses, &usage, &found), 0);
  EXPECT_EQ(usage, 5);
  EXPECT_EQ(thisProcess, 50u);
  EXPECT_EQ(allProcesses, 1000u);
  EXPECT_TRUE(found.listed);
  EXPECT_EQ(found.creationTime, 5u);
  EXPECT_EQ(found.workingSet, 8192u);
  EXPECT_EQ(found.pagefileUsage, 12288u);
  // Another process of the same reading: no second read.
  thisProcess = allProcesses = 0;
  EXPECT_EQ(QueryProcessTimesFallback(&table, 9, &thisProcess, &allProcesses, &usage, &found), 0);
  EXPECT_EQ(usage, 15);
  EXPECT_EQ(FakeProcesses().ntQueryCalls, 1);
  ReleaseProcessTable(&table);
  EXPECT_EQ(fakes::OutstandingSummary(), "");
}

TEST_F(ProcessTableFallback, TableThatCannotBeReadWritesNothingAndIsNotAskedAgain) {
  FakeProcesses().tables = {{{12, 30, 20}}};
  for (const char* failing : {"NtQuerySystemInformation", "HeapAlloc"}) {
    fakes::ResetFaults();
    fakes::FailOperation(failing, 1);
    ProcessTable table = {};
    for (int lookup = 0; lookup < 2; ++lookup) {
      uint64_t thisProcess = 3, allProcesses = 4;
      int32_t usage = kUntouched;
      TableProcess found = {5, 6, 7, true};
      EXPECT_EQ(QueryProcessTimesFallback(&table, 12, &thisProcess, &allProcesses, &usage, &found), -1) << failing;
      EXPECT_EQ(thisProcess + allProcesses, 7u) << failing;
      EXPECT_EQ(found.creationTime + found.workingSet + found.pagefileUsage, 18u) << failing;
      EXPECT_EQ(usage, kUntouched) << failing;
    }
    // Asked once: the failed reading stands for the rest of the pass.
    EXPECT_EQ(fakes::CallCount("NtQuerySystemInformation"), failing[0] == 'N' ? 1 : 0) << failing;
    EXPECT_EQ(fakes::CallCount("HeapAlloc"), 1) << failing;
    ReleaseProcessTable(&table);
    EXPECT_EQ(fakes::OutstandingSummary(), "") << failing;
  }
}

class SystemTimes : public ProcessTest {};

TEST_F(SystemTimes, SamplesAreUnsignedCountsAndTheTotalReplacesThem) {
  FakeProcesses().systemTimes = {{0x100000005ull, 0xFFFFFFFF00000000ull, 7}, {1010, 1040, 0}};
  SystemTimesSample sample = {};
  EXPECT_NE(SampleSystemTimes(&sample), 0);
  EXPECT_EQ(sample.idle, 4294967301.0);
  EXPECT_EQ(sample.kernel, 18446744069414584320.0);
  EXPECT_EQ(sample.user, 7.0);
  sample = {1000, 1000, 0};
  EXPECT_EQ(TotalCpuUsage(&sample), 75);
  EXPECT_EQ(sample.idle, 1010.0);
  EXPECT_EQ(sample.kernel, 1040.0);
}

TEST_F(SystemTimes, FailureLeavesTheSampleAlone) {
  fakes::FailOperation("GetSystemTimes");
  SystemTimesSample sample = {1, 2, 3};
  EXPECT_EQ(SampleSystemTimes(&sample), 0);
  EXPECT_EQ(TotalCpuUsage(&sample), -1);
  EXPECT_EQ(sample.idle + sample.kernel + sample.user, 6.0);
}

}  // namespace
