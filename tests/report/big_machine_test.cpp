// The whole report of machines too big for the result buffer, over every
// fake at once: a terminal server's thousands of processes, a workstation's
// thousands of device names, a web host's thousands of addresses, a
// studio's hundreds of audio endpoints, a thousand small device classes,
// all at once, named with characters of one, two or three bytes in the code
// page (the same table runs again in code pages 932 and 65001). Every
// section stays; the longest lists are cut to one common length and keep at
// least one item; the process list keeps its heaviest processes in snapshot
// order, every other list its first items, with "count" saying how many;
// the log says what went; and the text fits the buffer as UTF-16 units,
// whatever its bytes.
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
BigMachine WithMore(BigMachine machine, int addresses, int endpoints, int smallClasses) {
  machine.addresses = addresses;
  machine.endpoints = endpoints;
  machine.smallClasses = smallClasses;
  return machine;
}

const BigMachine kMachines[] = {
    {"100 processes, nothing to shorten", 100, 0, L"e"},
    WithMore({"a web host: 2,600 addresses on one adapter", 60, 0, L"e"}, 2600, 0, 0),
    WithMore({"a studio: 400 audio endpoints", 60, 0, L"\u00e9"}, 0, 400, 0),
    WithMore({"1,000 classes of 3 device names", 60, 0, L"e"}, 0, 0, 1000),
    WithMore({"1,100 classes of 3 device names", 60, 0, L"\u3042"}, 0, 0, 1100),
    WithMore({"all of them at once", 3000, 8000, L"\u3042"}, 2600, 400, 1000),
    {"1,400 processes", 1400, 0, L"e"},
    {"5,000 processes", 5000, 0, L"\u00e9"},
    {"20,000 processes", 20000, 0, L"\u3042"},
    {"20,000 device names", 60, 20000, L"e"},
    {"3,000 processes and 8,000 device names", 3000, 8000, L"\u3042"},
    {"2,000 processes and 3,000 device names", 2000, 3000, L"\u00e9"},
};

// The sections of the machine as their collectors report them on their
// own, outside a call: nothing shortens them there.
cJSON* WholeReport(const BigMachine& machine) {
  LayOutBigMachine(machine, "");
  std::vector<int> statuses;
  cJSON* root = CollectSections(ReportCollectors(), &statuses);
  EXPECT_EQ(statuses, std::vector<int>(6, 0)) << "every collector succeeds on its own";
  return root;
}

// Parsed from UTF-8: cJSON reads bytes, and a trail byte 0x5C of a
// double-byte code page would be an escape to it.
cJSON* ParseAsUtf8(const wchar_t* report) { return cJSON_Parse(ToUtf8(report).c_str()); }

int Units(const std::string& ansi) { return static_cast<int>(FromAnsi(ansi).size()); }

std::string ItemText(const cJSON* item, int depth) {
  char* text = PrintReportItem(item, depth);
  std::string out = text != nullptr ? text : "";
  FreeReportText(text);
  return out;
}

// The same item in the report (parsed from UTF-8) and on its own (ANSI).
bool SameItem(const cJSON* reported, const cJSON* whole) {
  return ToAnsi(FromUtf8(PrintedText(reported))) == PrintedText(whole);
}

std::vector<std::string> TooLongLines(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind("[WARNING] report too long, ", 0) == 0) found.push_back(line);
  return found;
}

// One list of the report beside the same list on its own.
struct ListPair {
  std::string what;  // as the log names it
  const cJSON* reported;  // the array in the report
  const cJSON* reportedCount;
  const cJSON* whole;  // the array on its own
  int depth;  // where its items are printed
  const char* inner;  // the member of each item holding an inner list, or null
  std::vector<int> kept;  // the indices of `whole` the report keeps, in order
};

const cJSON* At(const cJSON* item, std::initializer_list<const char*> path) {
  for (const char* key : path) item = cJSON_GetObjectItem(item, key);
  return item;
}

// Every offered list of the report, in the order the log names them.
std::vector<ListPair> ListsOf(const cJSON* report, const cJSON* whole) {
  std::vector<ListPair> lists;
  auto add = [&](const std::string& what, const cJSON* r, const cJSON* rCount, const cJSON* w, int depth,
                 const char* inner = nullptr) {
    lists.push_back({what, r, rCount, w, depth, inner, {}});
  };
  const cJSON* media = cJSON_GetObjectItem(report, "media");
  const cJSON* wholeMedia = cJSON_GetObjectItem(whole, "media");
  add("display adapters", At(media, {"displayCard", "info"}), At(media, {"displayCard", "count"}),
      At(wholeMedia, {"displayCard", "info"}), 4);
  add("audio playout devices", At(media, {"audio", "playout", "list"}), At(media, {"audio", "playout", "count"}),
      At(wholeMedia, {"audio", "playout", "list"}), 5);
  add("audio recording devices", At(media, {"audio", "recording", "list"}), At(media, {"audio", "recording", "count"}),
      At(wholeMedia, {"audio", "recording", "list"}), 5);
  const cJSON* process = At(report, {"process", "process"});
  add("processes", cJSON_GetObjectItem(process, "info"), cJSON_GetObjectItem(process, "count"),
      At(whole, {"process", "process", "info"}), 4);
  const cJSON* adapters = At(report, {"net", "networkCard", "list"});
  const cJSON* wholeAdapters = At(whole, {"net", "networkCard", "list"});
  add("network adapters", adapters, At(report, {"net", "networkCard", "count"}), wholeAdapters, 4, "IP");
  int a = 0;
  for (const cJSON* adapter = adapters != nullptr ? adapters->child : nullptr; adapter != nullptr;
       adapter = adapter->next, ++a)
    add("addresses of network adapter " + std::to_string(a + 1), At(adapter, {"IP", "list"}),
        At(adapter, {"IP", "count"}), At(cJSON_GetArrayItem(wholeAdapters, a), {"IP", "list"}), 7);
  const cJSON* classes = cJSON_GetObjectItem(report, "devices");
  const cJSON* wholeClasses = cJSON_GetObjectItem(whole, "devices");
  add("device classes", classes, nullptr, wholeClasses, 2, "list");
  int c = 0;
  for (const cJSON* entry = classes != nullptr ? classes->child : nullptr; entry != nullptr; entry = entry->next, ++c)
    add(std::string("device names of class ") + cJSON_GetStringValue(cJSON_GetObjectItem(entry, "guid")),
        cJSON_GetObjectItem(entry, "list"), nullptr, cJSON_GetObjectItem(cJSON_GetArrayItem(wholeClasses, c), "list"),
        4);
  return lists;
}

// The processes by weight: CPU usage, then working set, then snapshot order.
std::vector<int> HeaviestFirst(const cJSON* wholeInfo) {
  const int n = cJSON_GetArraySize(wholeInfo);
  std::vector<int> order(n);
  std::vector<double> cpu(n);
  for (int i = 0; i < n; ++i) {
    order[i] = i;
    cpu[i] = cJSON_GetNumberValue(cJSON_GetObjectItem(cJSON_GetArrayItem(wholeInfo, i), "cpu_usage"));
  }
  const std::vector<FakeProcess>& fakes = FakeProcesses().processes;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (cpu[a] != cpu[b]) return cpu[a] > cpu[b];
    return fakes[a + 2].workingSet > fakes[b + 2].workingSet;
  });
  return order;
}

// The units the list's next item would add at one more item a list: with
// its inner list cut to that many too.
int NextItemUnits(const ListPair& list, int index, int cap) {
  cJSON* copy = cJSON_Duplicate(cJSON_GetArrayItem(list.whole, index), true);
  if (list.inner != nullptr) {
    cJSON* holder = cJSON_GetObjectItem(copy, list.inner);
    cJSON* inner = cJSON_IsArray(holder) ? holder : cJSON_GetObjectItem(holder, "list");
    while (cJSON_GetArraySize(inner) > cap + 1) cJSON_DeleteItemFromArray(inner, cap + 1);
    if (cJSON_IsObject(holder)) cJSON_SetNumberValue(cJSON_GetObjectItem(holder, "count"), cJSON_GetArraySize(inner));
  }
  int units = Units(ItemText(copy, list.depth)) + 2;
  cJSON_Delete(copy);
  return units;
}

class BigMachineReport : public ::testing::TestWithParam<BigMachine> {
 protected:
  void SetUp() override { logPath = ResetFakeQueryWithFreshLog("big-machine.log"); }
  void TearDown() override { DeleteFileA(logPath.c_str()); }
  std::string logPath;
};

// Every section stays; every list the machine makes long is cut to one
// common length, the largest that fits, and keeps at least one item; the
// process list keeps its heaviest processes in snapshot order, every other
// list its first items; "count" says what is listed; the log names each
// list cut, in the report's order.
TEST_P(BigMachineReport, KeepsEverySectionAndCutsTheLongestListsAlike) {
  const BigMachine& machine = GetParam();
  cJSON* whole = WholeReport(machine);
  ASSERT_EQ(cJSON_GetArraySize(At(whole, {"process", "process", "info"})), machine.processes);
  const std::vector<int> heaviest = HeaviestFirst(At(whole, {"process", "process", "info"}));

  LayOutBigMachine(machine, logPath);
  const wchar_t* report = RunQuery(ReportCollectors());
  const size_t length = wcsnlen(report, kResultBufferUnits);
  EXPECT_LE(length + 1, static_cast<size_t>(kReportFitUnits)) << "the text and its terminator fit the bound";
  cJSON* root = ParseAsUtf8(report);
  ASSERT_NE(root, nullptr);
  std::vector<std::string> keys;
  for (const cJSON* member = root->child; member != nullptr; member = member->next) keys.push_back(member->string);
  EXPECT_EQ(keys, kAllSections);

  std::vector<ListPair> lists = ListsOf(root, whole);
  int cap = -1;
  std::vector<std::string> expectedLines;
  for (ListPair& list : lists) {
    SCOPED_TRACE(list.what);
    ASSERT_NE(list.reported, nullptr);
    ASSERT_NE(list.whole, nullptr);
    const int n = cJSON_GetArraySize(list.reported), all = cJSON_GetArraySize(list.whole);
    ASSERT_LE(n, all);
    if (list.reportedCount != nullptr) {
      EXPECT_EQ(cJSON_GetNumberValue(list.reportedCount), n);
    }
    if (all > 0) {
      EXPECT_GE(n, 1) << "a list emptied";
    }
    if (list.what == "processes") {
      list.kept.assign(heaviest.begin(), heaviest.begin() + n);
      std::sort(list.kept.begin(), list.kept.end());
    } else {
      for (int i = 0; i < n; ++i) list.kept.push_back(i);
    }
    int i = 0;
    for (const cJSON* item = list.reported->child; item != nullptr; item = item->next, ++i) {
      const cJSON* expected = cJSON_GetArrayItem(list.whole, list.kept[i]);
      if (list.inner == nullptr) {
        ASSERT_TRUE(SameItem(item, expected)) << "item " << i << " of " << n;
      } else {
        const char* name = list.what == "device classes" ? "guid" : "name";
        ASSERT_TRUE(SameItem(cJSON_GetObjectItem(item, name), cJSON_GetObjectItem(expected, name))) << "item " << i;
      }
    }
    if (n < all) {
      if (cap < 0) cap = n;
      EXPECT_EQ(n, cap) << "lists cut to different lengths";
      expectedLines.push_back("[WARNING] report too long, " + std::to_string(all - n) + " of " + std::to_string(all) +
                              " " + list.what + " left out");
    }
  }
  EXPECT_EQ(TooLongLines(LogFileLines(logPath)), expectedLines);
  if (machine.addresses + machine.endpoints + machine.smallClasses > 0) {
    EXPECT_FALSE(expectedLines.empty()) << "the machine's long lists fitted uncut";
  }
  if (cap >= 0) {
    // No list longer than the lists cut, and as many as fit: one more item
    // in every list cut would not have fitted.
    int oneMore = 0;
    for (const ListPair& list : lists) {
      const int n = cJSON_GetArraySize(list.reported), all = cJSON_GetArraySize(list.whole);
      EXPECT_LE(n, cap) << list.what << " longer than the lists cut";
      if (n < all) {
        int next = list.what == "processes" ? heaviest[n] : n;
        oneMore += NextItemUnits(list, next, cap);
      }
    }
    EXPECT_LT(kReportFitUnits - 1 - static_cast<int>(length), oneMore)
        << "one more item in every list cut would have fitted";
  }
  cJSON_Delete(root);
  cJSON_Delete(whole);
}

// The larger the machine, the shorter the common length: more device
// classes never keep more processes, and every section stays.
TEST(BigMachineGrowing, MoreDevicesNeverKeepMoreProcesses) {
  int previous = 1 << 30;
  for (int classes : {0, 400, 800, 1000, 1100, 1400}) {
    SCOPED_TRACE(std::to_string(classes) + " classes of 3 names");
    BigMachine machine = {"growing", 1200, 0, L"e"};
    machine.smallClasses = classes;
    LayOutBigMachine(machine, "");
    cJSON* root = ParseAsUtf8(RunQuery(ReportCollectors()));
    ASSERT_NE(root, nullptr);
    ASSERT_NE(cJSON_GetObjectItem(root, "devices"), nullptr);
    const int kept = cJSON_GetArraySize(At(root, {"process", "process", "info"}));
    EXPECT_LE(kept, previous);
    EXPECT_GE(kept, 1);
    previous = kept;
    cJSON_Delete(root);
  }
  EXPECT_LT(previous, 1200);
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
      EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(list, "count")),
                cJSON_GetArraySize(cJSON_GetObjectItem(list, "info")));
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
