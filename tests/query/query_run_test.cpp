#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <regex>
#include <string>
#include <vector>

#include "cJSON.h"
#include "cjson_allocations.h"
#include "fault_injection.h"
#include "fake_query_platform.h"
#include "query/clock_difference.h"
#include "query/diagnostic_log.h"
#include "query/query_run.h"
#include "report_text.h"

namespace {

// Scripted collectors: each status and what each writes is set per test.
struct Script {
  int media = 0, process = 0, coreDevice = 0, system = 0, net = 0, devices = 0;
  std::string mediaText = "media";
  std::string mediaLogLine;
  int largeStrings = 0;  // strings of 1000 bytes put into "process"
  clock_t devicesStart = -1;
  int netCalls = 0;
  int allocationsBeforeNet = -1;  // cJSON allocations made when Net was called
};
Script script;

int Media(cJSON* c) {
  cJSON_AddStringToObject(c, "m", script.mediaText.c_str());
  if (!script.mediaLogLine.empty()) LogLine("%s", script.mediaLogLine.c_str());
  return script.media;
}
int Process(cJSON* c) {
  std::string big(1000, 'p');
  for (int i = 0; i < script.largeStrings; ++i) cJSON_AddStringToObject(c, "s", big.c_str());
  return script.process;
}
int CoreDevice(cJSON* c) {
  cJSON_AddNumberToObject(c, "n", 1);
  return script.coreDevice;
}
int System(cJSON* c) {
  cJSON_AddObjectToObject(c, "os");
  return script.system;
}
int Net(cJSON* networkCard) {
  ++script.netCalls;
  script.allocationsBeforeNet = fakes::CallCount("cJSON_malloc");
  cJSON_AddArrayToObject(networkCard, "list");
  return script.net;
}
int Devices(cJSON* devices, clock_t start) {
  script.devicesStart = start;
  cJSON_AddItemToArray(devices, cJSON_CreateObject());
  return script.devices;
}
const CollectorSet kScripted = {Media, Process, CoreDevice, System, Net, Devices};

class QueryRun : public ::testing::Test {
 protected:
  void SetUp() override {
    logPath = ResetFakeQueryWithFreshLog("vantrel_query_run_test.log");
    script = Script();
  }
  void TearDown() override { DeleteFileA(logPath.c_str()); }

  std::string Report() { return ToAnsi(RunQuery(kScripted)); }

  // Text mode writes every line feed as CR LF.
  std::vector<std::string> LogLines() { return LogFileLines(logPath); }

  std::string logPath;
};

TEST_F(QueryRun, AllSectionsSucceedInReportOrder) {
  std::string report = Report();
  EXPECT_EQ(report,
            "{\n\t\"media\":\t{\n\t\t\"m\":\t\"media\"\n\t},\n\t\"process\":\t{\n\t},\n"
            "\t\"coreDevice\":\t{\n\t\t\"n\":\t1\n\t},\n\t\"system\":\t{\n\t\t\"os\":\t{\n\t\t}\n\t},\n"
            "\t\"net\":\t{\n\t\t\"networkCard\":\t{\n\t\t\t\"list\":\t[]\n\t\t}\n\t},\n"
            "\t\"devices\":\t[{\n\t\t}]\n}");
}

TEST_F(QueryRun, EveryCollectorFailingGivesAnEmptyRoot) {
  script.media = script.process = script.coreDevice = script.system = script.net = -1;
  script.devices = -2;
  EXPECT_EQ(Report(), "{\n}");
}

TEST_F(QueryRun, AnyNegativeStatusDropsASectionAndNoOtherDoes) {
  const struct {
    int status;
    bool kept;
  } kCases[] = {{-4, false}, {-2, false}, {-1, false}, {0, true}, {1, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE("status " + std::to_string(c.status));
    DeleteFileA(logPath.c_str());
    script = Script();
    script.media = script.process = script.coreDevice = script.system = script.net = script.devices = c.status;
    cJSON* root = ParseReport(RunQuery(kScripted));
    ASSERT_NE(root, nullptr);
    for (const char* key : {"media", "process", "coreDevice", "system", "net", "devices"})
      EXPECT_EQ(cJSON_HasObjectItem(root, key), c.kept) << key;
    cJSON_Delete(root);
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[3], c.kept ? "GetMediaDeviceInfo cost : 1 ms" : "[ERROR] GetMediaDeviceInfo fail, cost : 1 ms");
    EXPECT_EQ(lines[7], c.kept ? "GetNetInfo cost : 1 ms" : "[ERROR]GetNetInfo fail, cost : 1 ms");
    EXPECT_EQ(lines[8], c.kept ? "GetAllDeviceInfo cost : 1 ms" : "[Warning] GetAllDeviceInfo Timeout, cost : 1 ms");
  }
}

TEST_F(QueryRun, FailingSectionsAreAbsentAndTheOthersKeepTheirPlace) {
  script.net = -1;
  script.coreDevice = -1;
  cJSON* root = ParseReport(RunQuery(kScripted));
  ASSERT_NE(root, nullptr);
  std::vector<std::string> keys;
  for (cJSON* m = root->child; m; m = m->next) keys.push_back(m->string);
  EXPECT_EQ(keys, (std::vector<std::string>{"media", "process", "system", "devices"}));
  cJSON_Delete(root);
}

// The "networkCard" object and its key are the last two allocations before
// the net collector runs; without either, "net" fails and GetNetInfo is not called.
TEST_F(QueryRun, NoNetworkCardObjectMeansNoNetCallAndNoNetSection) {
  fakes::CountedCjsonAllocations counted;
  fakes::ResetFaults();
  ASSERT_NE(Report().find("\"net\""), std::string::npos);
  ASSERT_EQ(script.netCalls, 1);
  const int beforeNet = script.allocationsBeforeNet;
  for (int failing : {beforeNet - 1, beforeNet}) {
    SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
    DeleteFileA(logPath.c_str());
    script = Script();
    fakes::ResetFaults();
    fakes::FailOperation("cJSON_malloc", failing);
    cJSON* root = ParseReport(RunQuery(kScripted));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(script.netCalls, 0);
    EXPECT_FALSE(cJSON_HasObjectItem(root, "net"));
    EXPECT_TRUE(cJSON_HasObjectItem(root, "system"));
    EXPECT_TRUE(cJSON_HasObjectItem(root, "devices"));
    cJSON_Delete(root);
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[7], "[ERROR]GetNetInfo fail, cost : 1 ms");
    EXPECT_EQ(fakes::Outstanding("cjson"), 0);
  }
}

TEST_F(QueryRun, DeviceTimeoutDropsDevicesAndWritesTheWarning) {
  script.devices = -2;
  cJSON* root = ParseReport(RunQuery(kScripted));
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(cJSON_HasObjectItem(root, "devices"));
  EXPECT_TRUE(cJSON_HasObjectItem(root, "net"));
  cJSON_Delete(root);
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[8], "[Warning] GetAllDeviceInfo Timeout, cost : 1 ms");
  EXPECT_EQ(lines[9], "Finish getting devices info!");
}

TEST_F(QueryRun, DevicesCollectorGetsTheQueryStartTime) {
  FakeQuery().now = 5000;
  Report();
  EXPECT_EQ(script.devicesStart, 5000);
}

TEST_F(QueryRun, FailureLinesOfEveryStage) {
  script.media = script.process = script.coreDevice = script.system = script.net = -1;
  script.devices = -2;
  Report();
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[3], "[ERROR] GetMediaDeviceInfo fail, cost : 1 ms");
  EXPECT_EQ(lines[4], "[ERROR] GetProcessInfo fail, cost : 1 ms");
  EXPECT_EQ(lines[5], "[ERROR] GetCoreDeviceInfo fail, cost : 1 ms");
  EXPECT_EQ(lines[6], "[ERROR] GetOSSystemInfo fail, cost : 1 ms");
  EXPECT_EQ(lines[7], "[ERROR]GetNetInfo fail, cost : 1 ms");
  EXPECT_EQ(lines[8], "[Warning] GetAllDeviceInfo Timeout, cost : 1 ms");
}

TEST_F(QueryRun, CleanCallWritesTwelveLinesAndABlankWithChainedFigures) {
  // Readings: start 0, after the header 10, then every stage 10 later.
  FakeQuery().now = 0;
  FakeQuery().step = 10;
  script.mediaLogLine = "[ERROR] something\n";
  Report();
  std::vector<std::string> lines = LogLines();
  const std::vector<std::string> expected = {
      "2026/05/01   9: 5: 7",
      " Begin detect_query",
      "Create all cJson Objects cost : 10 ms",
      "[ERROR] something",
      "GetMediaDeviceInfo cost : 10 ms",
      "GetProcessInfo cost : 10 ms",
      "GetCoreDeviceInfo cost : 10 ms",
      "GetOSSystemInfo cost : 10 ms",
      "GetNetInfo cost : 10 ms",
      "GetAllDeviceInfo cost : 10 ms",
      "Finish getting devices info!",
      "Finish transforming char to wchar_t, cost : 10 ms",
      "Return, all cost : 90 ms",
      "",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(QueryRun, TotalIsTheSumOfTheChainWhateverTheStepsTake) {
  std::vector<clock_t> readings = {100, 103, 110, 170, 1300, 1302, 1302, 1350, 9000, 9011};
  size_t next = 0;
  FakeQuery().clock = [&] { return next < readings.size() ? readings[next++] : readings.back(); };
  Report();
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 13u);
  int sum = 3;  // from the query start to the reading after the header
  std::regex figure(".* : (-?[0-9]+) ms");
  for (size_t i = 2; i <= 10; ++i) {
    std::smatch m;
    if (std::regex_match(lines[i], m, figure)) sum += std::stoi(m[1]);
  }
  EXPECT_EQ(lines[11], "Return, all cost : 8911 ms");
  EXPECT_EQ(sum, 8911);
}

// The runtime clock is 32 bits and wraps after about 24.8 days of process
// time: a host running that long still gets the right figures.
TEST_F(QueryRun, FiguresAcrossTheWrapOfTheClockAreTheTimeThatPassed) {
  FakeQuery().now = INT32_MAX - 45;  // the fifth reading is the first after the wrap
  FakeQuery().step = 10;
  Report();
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 13u);
  for (size_t i = 2; i <= 10; ++i) {
    if (i == 9) continue;  // "Finish getting devices info!" has no figure
    EXPECT_NE(lines[i].find(" : 10 ms"), std::string::npos) << lines[i];
  }
  EXPECT_EQ(lines[11], "Return, all cost : 90 ms");
}

TEST(ClockDifference, IsTheTimeFromTheEarlierReadingAcrossTheWrap) {
  struct Case {
    clock_t later, earlier;
    int milliseconds;
  };
  const std::vector<Case> cases = {
      {1300, 1250, 50},
      {1250, 1300, -50},  // a clock that went back
      {INT32_MIN + 4, INT32_MAX - 5, 10},  // across the wrap
      {INT32_MIN, INT32_MAX, 1},
      {INT32_MAX, INT32_MIN, -1},
      {28000 - 100, -100, 28000},
      {INT32_MIN + 27899, INT32_MAX - 100, 28000},
      {INT32_MIN, 0, INT32_MIN},  // half the wrap away reads as before
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClockDifferenceMs(c.later, c.earlier), c.milliseconds) << c.later << " - " << c.earlier;
}

TEST_F(QueryRun, BlocksOfSeveralCallsAppend) {
  Report();
  Report();
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[13], "2026/05/01   9: 5: 7");
  EXPECT_EQ(lines[25], "");
}

TEST_F(QueryRun, UnwritableLogChangesNothingButTheLog) {
  std::string withLog = Report();
  ResetFakeQuery("");
  std::string withoutLog = Report();
  EXPECT_EQ(withLog, withoutLog);
  EXPECT_EQ(DiagnosticLog, nullptr);
  // Only the query start and the reading after the header are taken.
  EXPECT_EQ(FakeQuery().clockReadings, 2);
}

TEST_F(QueryRun, LogIsClosedBetweenCalls) {
  Report();
  EXPECT_EQ(DiagnosticLog, nullptr);
}

// A stream left open is closed, not dropped, and a second close does nothing.
TEST_F(QueryRun, OpeningTheLogAgainClosesTheStreamItHeld) {
  fakes::ResetFaults();
  OpenDiagnosticLog();
  LogLine("first\n");
  OpenDiagnosticLog();
  LogLine("second\n");
  EXPECT_EQ(fakes::OutstandingSummary(), "stream=1");
  CloseDiagnosticLog();
  EXPECT_EQ(DiagnosticLog, nullptr);
  CloseDiagnosticLog();
  EXPECT_EQ(fakes::OutstandingSummary(), "");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(QueryRun, SamePointerEveryCallAndAShorterReportIsTerminated) {
  const wchar_t* first = RunQuery(kScripted);
  size_t firstLength = wcslen(first);
  script.media = script.process = script.coreDevice = -1;
  const wchar_t* second = RunQuery(kScripted);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second, ResultBuffer);
  EXPECT_LT(wcslen(second), firstLength);
  cJSON* root = ParseReport(second);
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(cJSON_HasObjectItem(root, "media"));
  cJSON_Delete(root);
}

TEST_F(QueryRun, AnsiBytesBecomeTheirUtf16Characters) {
  // Western European code page: 0xE9 is U+00E9.
  if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252";
  EXPECT_EQ(StoreResult("\"caf\xe9\""), 7);
  EXPECT_EQ(std::wstring(ResultBuffer), L"\"caf\u00e9\"");
}

TEST_F(QueryRun, NoTextGivesAnEmptyResult) {
  ResultBuffer[0] = L'x';
  EXPECT_EQ(StoreResult(nullptr), 0);
  EXPECT_EQ(ResultBuffer[0], L'\0');
}

// The printer out of memory, at its first allocation or a later one: the
// call returns the empty text, only the first unit of an earlier, longer
// report is cleared, and the log block is still whole.
TEST_F(QueryRun, PrinterOutOfMemoryGivesTheEmptyText) {
  script.largeStrings = 10;  // the text grows through several allocations
  const size_t earlier = wcslen(RunQuery(kScripted));
  fakes::ResetFaults();
  RunQuery(kScripted);
  const int allocations = fakes::CallCount("query_platform::realloc");
  ASSERT_GE(allocations, 3);
  for (int n : {1, allocations}) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    RunQuery(kScripted);
    DeleteFileA(logPath.c_str());
    fakes::ResetFaults();
    fakes::FailOperation("query_platform::realloc", n);
    EXPECT_STREQ(RunQuery(kScripted), L"");
    EXPECT_EQ(wcslen(ResultBuffer + 1), earlier - 1);
    EXPECT_EQ(fakes::Outstanding("block"), 0);
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[9], "Finish getting devices info!");
    EXPECT_EQ(lines[10].rfind("Finish transforming char to wchar_t, cost : ", 0), 0u);
  }
}

// A section too long on its own goes alone: the sections after it, which
// fit beside the others, stay.
TEST_F(QueryRun, OversizeSectionGoesAloneAndTheReportStaysWhole) {
  // About 200,000 characters in "process", which offers no list: too long for the buffer.
  script.largeStrings = 200;
  ResultBuffer[kResultBufferUnits - 1] = L'\0';
  const wchar_t* report = RunQuery(kScripted);
  size_t length = wcslen(report);
  EXPECT_LT(length, static_cast<size_t>(kResultBufferUnits));
  cJSON* root = ParseReport(report);
  ASSERT_NE(root, nullptr);
  std::vector<std::string> keys;
  for (cJSON* m = root->child; m; m = m->next) keys.push_back(m->string);
  EXPECT_EQ(keys, (std::vector<std::string>{"media", "coreDevice", "system", "net", "devices"}));
  cJSON_Delete(root);
  std::string log = ReadFileBytes(logPath);
  EXPECT_EQ(log.find("report too long, \"devices\""), std::string::npos);
  EXPECT_NE(log.find("[WARNING] report too long, \"process\" left out\r\n"), std::string::npos);
}

TEST_F(QueryRun, ReportFillingTheBufferIsKeptWholeAndOneCharacterMoreIsNot) {
  // The buffer holds 153,599 units of text and the terminator.
  const size_t kLongest = kResultBufferUnits - 1;
  script.largeStrings = 150;  // about 151,000 characters
  size_t length = wcslen(RunQuery(kScripted));
  ASSERT_LT(length, kLongest);
  script.mediaText += std::string(kLongest - length, 'm');
  ASSERT_EQ(wcslen(RunQuery(kScripted)), kLongest);
  cJSON* root = ParseReport(ResultBuffer);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(cJSON_HasObjectItem(root, "devices"));
  cJSON_Delete(root);

  script.mediaText += 'm';
  root = ParseReport(RunQuery(kScripted));
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(cJSON_HasObjectItem(root, "devices"));
  EXPECT_TRUE(cJSON_HasObjectItem(root, "net"));
  cJSON_Delete(root);
}

// Every allocation of the tree failing in turn: nothing leaks, and a section
// is in the report exactly when its stage line says it succeeded.
TEST_F(QueryRun, OutOfMemoryAnywhereLeaksNothingAndTheLogTellsWhatIsReported) {
  const struct {
    const char* key;
    const char* successLine;
  } kStages[] = {{"media", "\nGetMediaDeviceInfo cost"},
                 {"process", "\nGetProcessInfo cost"},
                 {"coreDevice", "\nGetCoreDeviceInfo cost"},
                 {"system", "\nGetOSSystemInfo cost"},
                 {"net", "\nGetNetInfo cost"},
                 {"devices", "\nGetAllDeviceInfo cost"}};
  int lost = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    DeleteFileA(logPath.c_str());
    std::string report;
    int allocations = 0;
    {
      fakes::CountedCjsonAllocations counted;
      fakes::ResetFaults();
      fakes::FailOperation("cJSON_malloc", n);
      report = ToAnsi(RunQuery(kScripted));
      allocations = fakes::CallCount("cJSON_malloc");
      EXPECT_EQ(fakes::Outstanding("cjson"), 0);
    }
    // Without a root object there is no tree to print: the text is empty.
    cJSON* root = cJSON_Parse(report.empty() ? "{}" : report.c_str());
    ASSERT_NE(root, nullptr) << report;
    std::string log = ReadFileBytes(logPath);
    for (const auto& stage : kStages) {
      bool reported = cJSON_HasObjectItem(root, stage.key);
      EXPECT_EQ(reported, log.find(stage.successLine) != std::string::npos) << stage.key;
      if (!reported) ++lost;
    }
    cJSON_Delete(root);
    if (allocations < n) break;
  }
  EXPECT_GT(lost, 0);
}

}  // namespace
