// Every platform operation of the whole report made to fail in turn, at its
// first call, its second and its last: the call survives, the report is
// whole JSON, exactly the sections that operation costs are gone, and
// nothing the platform handed out is left unreleased.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cJSON.h"
#include "fault_injection.h"
#include "report/report_collectors.h"
#include "report_text.h"
#include "typical_machine.h"

namespace {

const std::vector<std::string> kAllSections = {"media", "process", "coreDevice", "system", "net", "devices"};

std::vector<std::string> SectionsOf(const wchar_t* report) {
  std::vector<std::string> keys;
  cJSON* root = ParseReport(report);
  if (root == nullptr) return {"<not JSON>"};
  for (const cJSON* member = root->child; member != nullptr; member = member->next) keys.push_back(member->string);
  cJSON_Delete(root);
  return keys;
}

// The section an operation's failure costs on the typical machine, by the
// operation and which of its calls fails; every other failure keeps all.
std::string SectionLost(const std::string& operation, int call) {
  // The audio endpoints' count: no audio devices to report. (Without COM or
  // an enumerator the audio lists are only empty.)
  if (operation == "IMMDeviceCollection::GetCount") return "media";
  // No snapshot, no first entry, or a list that ends before the first
  // process other than the idle and system processes: no process list.
  if ((operation == "CreateToolhelp32Snapshot" || operation == "Process32First") && call == 1) return "process";
  if (operation == "Process32Next" && call <= 2) return "process";
  if (operation == "HeapAlloc" && call == 1) return "process";  // the list itself
  if (operation == "GetAdaptersAddresses") return "net";
  if (operation == "net_platform::malloc") return "net";  // the adapter block
  return "";
}

// Giving back what the platform handed out: when the platform refuses a
// release there is nothing the caller can do, so these are not swept.
bool IsRelease(const std::string& operation) {
  static const std::set<std::string> kReleases = {"CloseHandle",    "FreeLibrary", "SetupDiDestroyDeviceInfoList",
                                                  "RegCloseKey",    "HeapFree",    "free",
                                                  "CoUninitialize", "Release",     "PropVariantClear",
                                                  "CoTaskMemFree"};
  return kReleases.count(operation) != 0;
}

std::vector<std::string> Without(std::vector<std::string> sections, const std::string& lost) {
  sections.erase(std::remove(sections.begin(), sections.end(), lost), sections.end());
  return sections;
}

TEST(FaultSweep, EveryOperationFailingCostsOnlyItsOwnSection) {
  LayOutTypicalMachine();
  ASSERT_EQ(SectionsOf(RunQuery(ReportCollectors())), kAllSections);
  ASSERT_EQ(fakes::OutstandingSummary(), "");
  std::vector<std::pair<std::string, int>> operations;
  for (const std::string& op : fakes::OperationsCalled()) operations.emplace_back(op, fakes::CallCount(op));
  ASSERT_GT(operations.size(), 30u);

  int swept = 0, runs = 0;
  for (const auto& [operation, calls] : operations) {
    if (IsRelease(operation)) continue;
    ++swept;
    std::set<int> which = {1, calls};
    if (calls >= 2) which.insert(2);
    for (int call : which) {
      SCOPED_TRACE(operation + " failing at call " + std::to_string(call) + " of " + std::to_string(calls));
      LayOutTypicalMachine();
      fakes::FailOperation(operation, call);
      const wchar_t* report = RunQuery(ReportCollectors());
      // The printer out of memory leaves no text at all: the empty report.
      if (operation == "query_platform::realloc") {
        EXPECT_STREQ(report, L"");
      } else {
        EXPECT_EQ(SectionsOf(report), Without(kAllSections, SectionLost(operation, call)));
      }
      EXPECT_EQ(fakes::OutstandingSummary(), "");
      ++runs;
    }
  }
  printf("fault sweep: %d operations, %d runs of the whole report\n", swept, runs);
}

}  // namespace
