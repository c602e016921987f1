// The whole report of machines too big for the result buffer, over every
// fake at once: a terminal server's thousands of processes, a workstation's
// thousands of device names, both at once, named with characters of one,
// two or three bytes in the code page (the same table runs again in code
// pages 932 and 65001). Every section stays; the process list keeps its
// heaviest processes in snapshot order, with "count" saying how many; the
// largest device classes keep their first names; the log says what went;
// and the text fits the buffer as UTF-16 units, whatever its bytes.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "big_machine.h"
#include "cJSON.h"
#include "fake_devclass_platform.h"
#include "fake_process_platform.h"
#include "fake_query_platform.h"
#include "fault_injection.h"
#include "process/process_section.h"
#include "query/query_run.h"
#include "query/report_fitting.h"
#include "query/report_printer.h"
#include "report/report_collectors.h"
#include "report_text.h"

namespace {

const std::vector<std::string> kAllSections = {"media", "process", "coreDevice", "system", "net", "devices"};
// é is one byte in 1252 and two in UTF-8; あ two in 932 and three in UTF-8
// (a code page without the character writes its default character).
const BigMachine kMachines[] = {
    {"100 processes, nothing to shorten", 100, 0, L"e"},
    {"1,400 processes", 1400, 0, L"e"},
    {"5,000 processes", 5000, 0, L"\u00e9"},
    {"20,000 processes", 20000, 0, L"\u3042"},
    {"20,000 device names", 60, 20000, L"e"},
    {"3,000 processes and 8,000 device names", 3000, 8000, L"\u3042"},
    {"2,000 processes and 3,000 device names", 2000, 3000, L"\u00e9"},
};

// The process list the section reports on its own, outside a call: nothing
// shortens it there.
cJSON* WholeProcessSection(const BigMachine& machine) {
  LayOutBigMachine(machine, "");
  cJSON* section = cJSON_CreateObject();
  EXPECT_EQ(GetProcessInfo(section), 0);
  return section;
}

std::wstring FromUtf8Text(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], n);
  return out;
}

// Parsed from UTF-8: cJSON reads bytes, and a trail byte 0x5C of a
// double-byte code page would be an escape to it.
cJSON* ParseAsUtf8(const wchar_t* report) {
  int n = WideCharToMultiByte(CP_UTF8, 0, report, -1, nullptr, 0, nullptr, nullptr);
  std::string text(n > 0 ? n : 1, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, report, -1, &text[0], n, nullptr, nullptr);
  return cJSON_Parse(text.c_str());
}

int Units(const std::string& ansi) { return static_cast<int>(FromAnsi(ansi).size()); }

std::string ItemText(const cJSON* item, int depth) {
  char* text = PrintReportItem(item, depth);
  std::string out = text != nullptr ? text : "";
  FreeReportText(text);
  return out;
}

struct TooLongLines {
  int processesLeftOut = -1, processesListed = -1;
  std::vector<std::pair<std::string, std::pair<int, int>>> classes;  // GUID, (left out, of)
  std::vector<std::string> others;
};

TooLongLines ReadTooLongLines(const std::vector<std::string>& lines) {
  TooLongLines found;
  for (const std::string& line : lines) {
    if (line.rfind("[WARNING] report too long, ", 0) != 0) continue;
    int leftOut = 0, of = 0;
    char guid[64] = {};
    if (sscanf(line.c_str(), "[WARNING] report too long, %d of %d processes left out", &leftOut, &of) == 2 &&
        line.find(" processes left out") != std::string::npos) {
      found.processesLeftOut = leftOut;
      found.processesListed = of;
    } else if (sscanf(line.c_str(), "[WARNING] report too long, %d of %d device names of class %63s left out", &leftOut,
                      &of, guid) == 3) {
      found.classes.push_back({guid, {leftOut, of}});
    } else {
      found.others.push_back(line);
    }
  }
  return found;
}

class BigMachineReport : public ::testing::TestWithParam<BigMachine> {
 protected:
  void SetUp() override { logPath = ResetFakeQueryWithFreshLog("big-machine.log"); }
  void TearDown() override { DeleteFileA(logPath.c_str()); }
  std::string logPath;
};

TEST_P(BigMachineReport, KeepsEverySectionAndTheHeaviestProcesses) {
  const BigMachine& machine = GetParam();
  cJSON* whole = WholeProcessSection(machine);
  const cJSON* wholeInfo = cJSON_GetObjectItem(cJSON_GetObjectItem(whole, "process"), "info");
  ASSERT_EQ(cJSON_GetArraySize(wholeInfo), machine.processes);

  LayOutBigMachine(machine, logPath);
  const wchar_t* report = RunQuery(ReportCollectors());
  const size_t length = wcsnlen(report, kResultBufferUnits);
  EXPECT_LE(length + 1, static_cast<size_t>(kReportFitUnits)) << "the text and its terminator fit the bound";
  cJSON* root = ParseAsUtf8(report);
  ASSERT_NE(root, nullptr);
  std::vector<std::string> keys;
  for (const cJSON* member = root->child; member != nullptr; member = member->next) keys.push_back(member->string);
  EXPECT_EQ(keys, kAllSections);
  TooLongLines lines = ReadTooLongLines(LogFileLines(logPath));
  EXPECT_EQ(lines.others, std::vector<std::string>{});

  // The processes: the heaviest by CPU usage, then working set, then
  // snapshot order, listed in snapshot order, "count" their number.
  const cJSON* list = cJSON_GetObjectItem(cJSON_GetObjectItem(root, "process"), "process");
  const cJSON* info = cJSON_GetObjectItem(list, "info");
  const int kept = cJSON_GetArraySize(info);
  EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(list, "count")), kept);
  if (kept < machine.processes) {
    EXPECT_EQ(lines.processesListed, machine.processes);
    EXPECT_EQ(lines.processesLeftOut, machine.processes - kept);
  } else {
    EXPECT_EQ(lines.processesListed, -1) << "a process line, though no process went";
  }
  std::vector<int> order(machine.processes);
  std::vector<double> cpu(machine.processes);
  for (int i = 0; i < machine.processes; ++i) {
    order[i] = i;
    cpu[i] = cJSON_GetNumberValue(cJSON_GetObjectItem(cJSON_GetArrayItem(wholeInfo, i), "cpu_usage"));
  }
  const std::vector<FakeProcess>& fakes = FakeProcesses().processes;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (cpu[a] != cpu[b]) return cpu[a] > cpu[b];
    return fakes[a + 2].workingSet > fakes[b + 2].workingSet;
  });
  std::vector<int> heaviest(order.begin(), order.begin() + kept);
  std::sort(heaviest.begin(), heaviest.end());
  int i = 0;
  for (const cJSON* entry = info->child; entry != nullptr && i < kept; entry = entry->next, ++i) {
    const cJSON* expected = cJSON_GetArrayItem(wholeInfo, heaviest[i]);
    ASSERT_EQ(ToAnsi(FromUtf8Text(PrintedText(entry))), PrintedText(expected)) << "process " << i << " of " << kept;
  }
  // The longest lists are cut to one common length: every list cut keeps
  // `cap` items and no list is longer. And as many as fit: keeping one more
  // item in every list cut would not have fitted.
  int cap = kept < machine.processes ? kept : -1;
  int oneMore = cap >= 0 ? Units(ItemText(cJSON_GetArrayItem(wholeInfo, order[kept]), 4)) + 2 : 0;

  // The device classes: each keeps its first names; a line for each class cut.
  size_t line = 0;
  const cJSON* devices = cJSON_GetObjectItem(root, "devices");
  const std::vector<FakeDeviceClass>& classes = FakeDevclass().classes;
  ASSERT_EQ(cJSON_GetArraySize(devices), static_cast<int>(classes.size()) - 1) << "every class but the empty one";
  int c = 0;
  for (const cJSON* entry = devices->child; entry != nullptr; entry = entry->next) {
    while (classes[c].devices.empty()) ++c;
    const FakeDeviceClass& fake = classes[c++];
    const cJSON* names = cJSON_GetObjectItem(entry, "list");
    const int n = cJSON_GetArraySize(names);
    const int all = static_cast<int>(fake.devices.size());
    auto nameOf = [&](int d) { return fake.devices[d].friendlyName ? *fake.devices[d].friendlyName : *fake.devices[d].description; };
    for (int d = 0; d < n; ++d)
      ASSERT_EQ(ToAnsi(FromUtf8Text(cJSON_GetStringValue(cJSON_GetArrayItem(names, d)))), nameOf(d));
    if (n < all) {
      if (cap < 0) cap = n;
      EXPECT_EQ(n, cap) << "lists cut to different lengths";
      oneMore += Units("\"" + nameOf(n) + "\"") + 2;
      ASSERT_LT(line, lines.classes.size()) << "a class cut without a line";
      EXPECT_EQ(lines.classes[line].first, cJSON_GetStringValue(cJSON_GetObjectItem(entry, "guid")));
      EXPECT_EQ(lines.classes[line].second, std::make_pair(all - n, all));
      ++line;
    }
  }
  EXPECT_EQ(line, lines.classes.size());
  if (cap >= 0) {
    EXPECT_LE(kept, cap) << "a process list longer than the lists cut";
    for (const cJSON* entry = devices->child; entry != nullptr; entry = entry->next)
      EXPECT_LE(cJSON_GetArraySize(cJSON_GetObjectItem(entry, "list")), cap);
    EXPECT_LT(kReportFitUnits - 1 - static_cast<int>(length), oneMore) << "one more item in every list cut would have fitted";
  }
  cJSON_Delete(root);
  cJSON_Delete(whole);
}

// The memory of the offers and of the fitting running out, at each of its
// allocations in turn: the report still fits and is whole JSON, "count"
// still says what is listed, only whole sections can go then, and nothing is
// left outstanding.
TEST(BigMachineOutOfMemory, LeavesOnlyWholeSectionsToGo) {
  const BigMachine machine = {"2,000 processes and 1,500 device names", 2000, 1500, L"e"};
  LayOutBigMachine(machine, "");
  RunQuery(ReportCollectors());
  const int allocations = fakes::CallCount("query_platform::malloc");
  ASSERT_GE(allocations, 5);
  for (int n = 1; n <= allocations; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(allocations) + " fails");
    LayOutBigMachine(machine, "");
    fakes::FailOperation("query_platform::malloc", n);
    const wchar_t* report = RunQuery(ReportCollectors());
    EXPECT_LE(wcslen(report) + 1, static_cast<size_t>(kReportFitUnits));
    cJSON* root = ParseAsUtf8(report);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(cJSON_HasObjectItem(root, "media"));
    const cJSON* list = cJSON_GetObjectItem(cJSON_GetObjectItem(root, "process"), "process");
    if (list != nullptr) {
      EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(list, "count")), cJSON_GetArraySize(cJSON_GetObjectItem(list, "info")));
    }
    cJSON_Delete(root);
    EXPECT_EQ(fakes::OutstandingSummary(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(BigMachine, BigMachineReport, ::testing::ValuesIn(kMachines),
                         [](const ::testing::TestParamInfo<BigMachine>& info) {
                           return "machine" + std::to_string(info.index);
                         });

}  // namespace
