#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cJSON.h"
#include "cjson_allocations.h"
#include "fake_query_platform.h"
#include "process/process_section.h"
#include "process_test_fixture.h"
#include "query/query_run.h"
#include "report_text.h"

namespace {

int Empty(cJSON*) { return 0; }
int EmptyDevices(cJSON*, clock_t) { return 0; }
const CollectorSet kProcessOnly = {Empty, GetProcessInfo, Empty, Empty, Empty, EmptyDevices};

class ProcessSection : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    logPath = ResetFakeQueryWithFreshLog("vantrel_process_section_test.log");
    section = cJSON_CreateObject();
  }
  void TearDown() override {
    cJSON_Delete(section);
    DeleteFileA(logPath.c_str());
    ProcessTest::TearDown();
  }
  // The report and the log lines of a call that has only this section.
  std::string Report() { return ToAnsi(RunQuery(kProcessOnly)); }
  std::vector<std::string> LogLines() { return LogFileLines(logPath); }
  FakeProcess& Add(DWORD processId, const std::string& name) {
    FakeProcesses().processes.push_back(MakeProcess(processId, name));
    return FakeProcesses().processes.back();
  }
  std::string Member(const char* key) { return PrintedText(cJSON_GetObjectItem(section, key)); }
  std::vector<std::string> InfoTexts(const char* key) {
    std::vector<std::string> texts;
    cJSON* info = cJSON_GetObjectItem(cJSON_GetObjectItem(section, "process"), "info");
    for (cJSON* entry = info ? info->child : nullptr; entry; entry = entry->next)
      texts.push_back(PrintedText(cJSON_GetObjectItem(entry, key)));
    return texts;
  }
  std::string logPath;
  cJSON* section = nullptr;
};

TEST_F(ProcessSection, ListsEveryProcessThenTheTotalAndTheMemoryLoad) {
  FakeProcess& a = Add(8, "a.exe");
  a.times = {{40000000, 0}, {50000000, 0}};
  a.workingSet = 2 * 1048576;
  a.pagefileUsage = 1536;
  FakeProcess& b = Add(12, "b\tc.exe");
  b.grants = b.grantsWithDebug = kGrantsNothing;
  FakeProcesses().tables = {{{0, 900, 0}, {12, 30, 20}}, {{0, 1050, 0}, {12, 60, 40}}};  // 50 of 200
  FakeProcesses().systemTimes = {{1000, 2000, 1000}, {1250, 2500, 1500}};
  EXPECT_EQ(GetProcessInfo(section), 0);
  EXPECT_EQ(PrintedText(section),
            "{\n\t\"process\":\t{\n\t\t\"count\":\t2,\n\t\t\"info\":\t[{\n"
            "\t\t\t\t\"name\":\t\"a.exe\",\n\t\t\t\t\"cpu_usage\":\t25,\n"
            "\t\t\t\t\"mem\":\t\"2.00 MB\",\n\t\t\t\t\"vmem\":\t\"1.50 KB\"\n\t\t\t}, {\n"
            "\t\t\t\t\"name\":\t\"b\\tc.exe\",\n\t\t\t\t\"cpu_usage\":\t25,\n"
            "\t\t\t\t\"mem\":\t\"0 B\",\n\t\t\t\t\"vmem\":\t\"0 B\"\n\t\t\t}]\n\t},\n"
            "\t\"totalCpuUsage\":\t75,\n\t\"phyMemUsage\":\t37\n}");
  // Eight SIZE_T counters after two DWORDs.
  EXPECT_EQ(FakeProcesses().memoryCounterSizes, std::vector<DWORD>{sizeof(void*) == 8 ? 72u : 40u});
  EXPECT_EQ(FakeProcesses().memoryStatusLengths, std::vector<DWORD>{64});
}

// A process that refuses every right shows the working set and committed
// memory the system process table gives for it.
TEST_F(ProcessSection, UnopenableProcessShowsTheTablesMemoryFigures) {
  FakeProcess& b = Add(12, "b.exe");
  b.grants = b.grantsWithDebug = kGrantsNothing;
  FakeProcesses().tables = {{{0, 900, 0}, {12, 30, 20, 1, 3 * 1048576, 1536}}};
  EXPECT_EQ(GetProcessInfo(section), 0);
  cJSON* entry = cJSON_GetObjectItem(cJSON_GetObjectItem(section, "process"), "info")->child;
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(cJSON_GetObjectItem(entry, "mem")->valuestring, "3.00 MB");
  EXPECT_STREQ(cJSON_GetObjectItem(entry, "vmem")->valuestring, "1.50 KB");
  EXPECT_TRUE(FakeProcesses().memoryCounterSizes.empty());
}

// Each process is opened once a pass, its memory read through the handle of
// its first times, and the token is never touched for processes that open.
TEST_F(ProcessSection, EightyProcessesInSnapshotOrderEachOpenedOnceAPass) {
  Add(0, "[System Process]");
  Add(4, "System");
  for (int i = 0; i < 80; ++i) Add(100 + i, "p" + std::to_string(i) + ".exe");
  EXPECT_EQ(GetProcessInfo(section), 0);
  EXPECT_EQ(PrintedText(cJSON_GetObjectItem(cJSON_GetObjectItem(section, "process"), "count")), "80");
  std::vector<std::string> names = InfoTexts("name");
  ASSERT_EQ(names.size(), 80u);
  for (int i = 0; i < 80; ++i) EXPECT_EQ(names[i], "\"p" + std::to_string(i) + ".exe\"");
  EXPECT_EQ(FakeProcesses().opens.size(), 2u * 80);
  EXPECT_EQ(FakeProcesses().adjusts.size(), 0u);
}

TEST_F(ProcessSection, MemoryCountersThatCannotBeReadGiveZeroBytes) {
  struct Case {
    const char* failing;
    int calls;
  };
  for (const Case& c : {Case{"OpenProcess", 0}, Case{"GetProcessMemoryInfo", 1}, Case{"GetProcessIoCounters", 1}}) {
    cJSON_Delete(section);
    section = cJSON_CreateObject();
    ResetFakeProcesses();
    fakes::ResetFaults();
    FakeProcess& a = Add(8, "a.exe");
    a.workingSet = a.pagefileUsage = 4096;
    fakes::FailOperation(c.failing, c.calls);
    EXPECT_EQ(GetProcessInfo(section), 0) << c.failing;
    EXPECT_EQ(InfoTexts("mem"), std::vector<std::string>{"\"0 B\""}) << c.failing;
    EXPECT_EQ(InfoTexts("vmem"), std::vector<std::string>{"\"0 B\""}) << c.failing;
    EXPECT_EQ(fakes::OutstandingSummary(), "") << c.failing;
  }
}

TEST_F(ProcessSection, MemoryLoadThatCannotBeReadIsZero) {
  Add(8, "a.exe");
  fakes::FailOperation("GlobalMemoryStatusEx");
  AddPhysicalMemoryUsage(section);
  EXPECT_EQ(Member("phyMemUsage"), "0");
}

TEST_F(ProcessSection, NoProcessListedFailsTheSectionWithTheErrorLine) {
  struct Case {
    const char* what;
    const char* failing;
  };
  for (const Case& c : {Case{"only idle and system", nullptr}, Case{"no snapshot", "CreateToolhelp32Snapshot"}}) {
    ResetFakeProcesses();
    fakes::ResetFaults();
    DeleteFileA(logPath.c_str());
    Add(0, "[System Process]");
    Add(4, "System");
    if (c.failing) fakes::FailOperation(c.failing);
    cJSON* root = ParseReport(RunQuery(kProcessOnly));
    ASSERT_NE(root, nullptr) << c.what;
    EXPECT_FALSE(cJSON_HasObjectItem(root, "process")) << c.what;
    cJSON_Delete(root);
    std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 5u) << c.what;
    EXPECT_EQ(lines[4], "[ERROR] GetProcessInfo: getProcessList fail!") << c.what;
    EXPECT_EQ(lines[5], "[ERROR] GetProcessInfo fail, cost : 1 ms") << c.what;
  }
}

TEST_F(ProcessSection, SamplerFailingCostsOnlyTheMeasurement) {
  FakeProcess& a = Add(8, "a.exe");
  a.times = {{40000000, 0}, {50000000, 0}};
  a.workingSet = 4096;
  FakeProcess& b = Add(12, "b.exe");
  b.grants = b.grantsWithDebug = kGrantsNothing;
  FakeProcesses().tables = {{{0, 900, 0}, {12, 30, 20}}};
  fakes::FailOperation("GetSystemTimes", 1);
  cJSON* root = ParseReport(RunQuery(kProcessOnly));
  ASSERT_NE(root, nullptr);
  cJSON* process = cJSON_GetObjectItem(root, "process");
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(PrintedText(cJSON_GetObjectItem(process, "totalCpuUsage")), "0");
  cJSON* info = cJSON_GetObjectItem(cJSON_GetObjectItem(process, "process"), "info");
  ASSERT_EQ(cJSON_GetArraySize(info), 2);
  for (cJSON* entry = info->child; entry; entry = entry->next)
    EXPECT_EQ(cJSON_GetObjectItem(entry, "cpu_usage")->valueint, 0);
  EXPECT_STREQ(cJSON_GetObjectItem(info->child, "mem")->valuestring, "4.00 KB");
  cJSON_Delete(root);
  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[4], "[WARNING] GetProcessInfo: getProcessList2 fail!");
  EXPECT_EQ(lines[5], "GetProcessInfo cost : 1 ms");
}

// Every allocation of the tree failing in turn: the section either fails or
// holds what could be allocated, and nothing is left behind.
TEST_F(ProcessSection, AllocationFailuresLeakNothing) {
  fakes::CountedCjsonAllocations counted;
  int results[2] = {0, 0};
  for (int n = 2;; ++n) {  // the first allocation is the section itself
    ResetFakeProcesses();
    fakes::ResetFaults();
    Add(8, "a.exe");
    Add(12, "b.exe");
    cJSON* object = cJSON_CreateObject();
    fakes::FailOperation("cJSON_malloc", n);
    int status = GetProcessInfo(object);
    bool reached = fakes::CallCount("cJSON_malloc") >= n;
    // It fails exactly when a container of the list is missing; a member
    // that cannot be allocated costs only itself.
    const cJSON* info = cJSON_GetObjectItem(cJSON_GetObjectItem(object, "process"), "info");
    bool containersWhole = cJSON_IsArray(info) && cJSON_GetArraySize(info) == 2 && cJSON_IsObject(info->child) &&
                           cJSON_IsObject(info->child->next);
    EXPECT_EQ(status, containersWhole ? 0 : -1) << n;
    cJSON_Delete(object);
    EXPECT_EQ(fakes::OutstandingSummary(), "") << n;
    if (!reached) break;
    ++results[status == 0 ? 0 : 1];
  }
  EXPECT_GT(results[0], 0);
  EXPECT_GT(results[1], 0);
}

}  // namespace
