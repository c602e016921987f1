// The fitting of a report too long for its bound, over small trees: which
// sections stay (the largest set that fits, chosen in the report's order),
// how lists nested in other lists are cut to one common length, that a
// shortened list keeps at least one item, and that a larger machine never
// keeps more of another list.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "cJSON.h"
#include "fake_query_platform.h"
#include "query/diagnostic_log.h"
#include "query/report_fitting.h"
#include "query/report_printer.h"
#include "query/shortenable_lists.h"
#include "report_text.h"

namespace {

// A section: an object holding "list", `items` texts of `width` characters,
// and its "count"; offered for shortening or not.
struct SectionLayout {
  const char* key;
  int items;
  int width;
  bool offered;
};

struct Fitted {
  std::vector<std::string> keys;
  std::vector<int> listed;  // the items of each kept section's list
  std::vector<std::string> lines;
  int units = 0;
};

class ReportFitting : public ::testing::Test {
 protected:
  void SetUp() override {
    logPath = ResetFakeQueryWithFreshLog("report-fitting.log");
    OpenDiagnosticLog();
    BeginListOffers();
  }
  void TearDown() override {
    EndListOffers();
    CloseDiagnosticLog();
    DeleteFileA(logPath.c_str());
  }

  cJSON* Build(const std::vector<SectionLayout>& layout) {
    cJSON* root = cJSON_CreateObject();
    for (const SectionLayout& s : layout) {
      cJSON* section = cJSON_AddObjectToObject(root, s.key);
      cJSON* list = cJSON_AddArrayToObject(section, "list");
      for (int i = 0; i < s.items; ++i) {
        std::string text = std::to_string(i);
        text.resize(static_cast<size_t>(s.width), 'x');
        cJSON_AddItemToArray(list, cJSON_CreateString(text.c_str()));
      }
      cJSON* count = cJSON_AddNumberToObject(section, "count", s.items);
      if (s.offered) OfferList(list, count, (std::string("items of ") + s.key).c_str());
    }
    return root;
  }

  Fitted Fit(cJSON* root, int limit) {
    char* text = PrintFittingReport(root, limit);
    Fitted out;
    EXPECT_NE(text, nullptr);
    out.units = text != nullptr ? static_cast<int>(FromAnsi(text).size()) + 1 : 0;
    FreeReportText(text);
    for (const cJSON* s = root->child; s != nullptr; s = s->next) {
      out.keys.push_back(s->string);
      const int n = cJSON_GetArraySize(cJSON_GetObjectItem(s, "list"));
      out.listed.push_back(n);
      EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(s, "count")), n) << s->string;
    }
    CloseDiagnosticLog();
    out.lines = LogFileLines(logPath);
    cJSON_Delete(root);
    EXPECT_LE(out.units, limit);
    return out;
  }

  static int Units(cJSON* root) {
    char* text = PrintReport(root);
    int units = static_cast<int>(FromAnsi(text).size()) + 1;
    FreeReportText(text);
    WithdrawListsIn(root);
    cJSON_Delete(root);
    return units;
  }

  std::string logPath;
};

// Each case: the sections, the bound as the units of the report with some
// sections emptied, and what stays.
TEST_F(ReportFitting, KeepsTheLargestSetOfSectionsThatFitsInTheReportsOrder) {
  struct Case {
    const char* what;
    std::vector<SectionLayout> layout;
    std::vector<SectionLayout> bound;  // the report whose units are the bound
    std::vector<std::string> kept;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a first section too long alone costs only itself",
       {{"media", 400, 20, false}, {"process", 3, 5, false}, {"net", 3, 5, false}},
       {{"media", 50, 20, false}, {"process", 3, 5, false}, {"net", 3, 5, false}},
       {"process", "net"},
       {"[WARNING] report too long, \"media\" left out"}},
      {"a later section that fits beside the kept ones stays",
       {{"media", 3, 5, false}, {"process", 400, 20, false}, {"net", 3, 5, false}},
       {{"media", 3, 5, false}, {"process", 50, 20, false}, {"net", 3, 5, false}},
       {"media", "net"},
       {"[WARNING] report too long, \"process\" left out"}},
      {"an earlier section is kept before a later one",
       {{"media", 60, 20, false}, {"process", 60, 20, false}, {"net", 3, 5, false}},
       {{"media", 60, 20, false}, {"process", 30, 20, false}, {"net", 3, 5, false}},
       {"media", "net"},
       {"[WARNING] report too long, \"process\" left out"}},
      {"sections go, the last of the report first in the log",
       {{"media", 3, 5, false}, {"process", 400, 20, false}, {"net", 400, 20, false}},
       {{"media", 3, 5, false}, {"process", 50, 20, false}, {"net", 50, 20, false}},
       {"media"},
       {"[WARNING] report too long, \"net\" left out", "[WARNING] report too long, \"process\" left out"}},
      {"a long offered list is shortened, not its section dropped",
       {{"media", 400, 20, true}, {"process", 3, 5, false}, {"net", 3, 5, false}},
       {{"media", 100, 20, false}, {"process", 3, 5, false}, {"net", 3, 5, false}},
       {"media", "process", "net"},
       {"[WARNING] report too long, 300 of 400 items of media left out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const int limit = Units(Build(c.bound));
    Fitted fitted = Fit(Build(c.layout), limit);
    EXPECT_EQ(fitted.keys, c.kept);
    EXPECT_EQ(fitted.lines, c.lines);
  }
}

// Lists of the same length are cut alike; a list at one item whose section
// still does not fit takes its section with it, never an empty list.
TEST_F(ReportFitting, AShortenedListKeepsAtLeastOneItem) {
  const int oneEach = Units(Build({{"process", 1, 20, false}, {"devices", 1, 20, false}}));
  Fitted fitted = Fit(Build({{"process", 60, 20, true}, {"devices", 300, 20, true}}), oneEach);
  EXPECT_EQ(fitted.keys, (std::vector<std::string>{"process", "devices"}));
  EXPECT_EQ(fitted.listed, (std::vector<int>{1, 1}));
  EXPECT_EQ(fitted.lines,
            (std::vector<std::string>{"[WARNING] report too long, 59 of 60 items of process left out",
                                      "[WARNING] report too long, 299 of 300 items of devices left out"}));
  TearDown();
  SetUp();
  fitted = Fit(Build({{"process", 60, 20, true}, {"devices", 300, 20, true}}), oneEach - 1);
  EXPECT_EQ(fitted.keys, (std::vector<std::string>{"process"}));
  ASSERT_EQ(fitted.listed.size(), 1u);
  EXPECT_GE(fitted.listed[0], 1);
}

// An outer list whose items hold lists of their own (adapters and their
// addresses, classes and their names): every list cut to one common
// length, the inner lists of the outer items that went say nothing, and the
// inner lists of those that stay are cut too.
TEST_F(ReportFitting, NestedListsAreCutToOneCommonLength) {
  auto build = [&](int outer, int inner) {
    cJSON* root = cJSON_CreateObject();
    cJSON* net = cJSON_AddObjectToObject(root, "net");
    cJSON* adapters = cJSON_AddArrayToObject(net, "list");
    for (int a = 0; a < outer; ++a) {
      cJSON* adapter = cJSON_CreateObject();
      cJSON_AddItemToArray(adapters, adapter);
      cJSON_AddNumberToObject(adapter, "ID", a + 1);
      cJSON* addresses = cJSON_AddArrayToObject(adapter, "list");
      for (int i = 0; i < (a == 1 || a >= 45 ? inner : 2); ++i)
        cJSON_AddItemToArray(addresses, cJSON_CreateString("192.0.2.100"));
      cJSON* count = cJSON_AddNumberToObject(adapter, "count", cJSON_GetArraySize(addresses));
      OfferList(addresses, count, ("addresses of network adapter " + std::to_string(a + 1)).c_str());
    }
    OfferList(adapters, cJSON_AddNumberToObject(net, "count", outer), "network adapters");
    return root;
  };
  // Room for 40 adapters of up to 40 addresses each.
  const int limit = Units(build(40, 40));
  cJSON* root = build(500, 3000);
  char* text = PrintFittingReport(root, limit);
  ASSERT_NE(text, nullptr);
  EXPECT_LE(static_cast<int>(FromAnsi(text).size()) + 1, limit);
  FreeReportText(text);
  const cJSON* net = cJSON_GetObjectItem(root, "net");
  const cJSON* adapters = cJSON_GetObjectItem(net, "list");
  const int cap = cJSON_GetArraySize(adapters);
  EXPECT_GE(cap, 40);
  EXPECT_LT(cap, 500);
  EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(net, "count")), cap);
  const cJSON* second = cJSON_GetArrayItem(adapters, 1);
  EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(second, "list")), cap);
  EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(second, "count")), cap);
  cJSON_Delete(root);
  CloseDiagnosticLog();
  const std::string capText = std::to_string(cap);
  EXPECT_EQ(LogFileLines(logPath),
            (std::vector<std::string>{
                "[WARNING] report too long, " + std::to_string(500 - cap) + " of 500 network adapters left out",
                "[WARNING] report too long, " + std::to_string(3000 - cap) +
                    " of 3000 addresses of network adapter 2 left out"}));
}

// The more one list holds, the fewer items of every other list stay.
TEST_F(ReportFitting, ALargerMachineNeverKeepsMoreOfAnotherList) {
  const int limit = Units(Build({{"process", 60, 20, false}, {"devices", 300, 20, false}}));
  int previous = 1 << 30;
  for (int devices = 200; devices <= 3000; devices += 100) {
    SCOPED_TRACE(std::to_string(devices) + " device names");
    TearDown();
    SetUp();
    Fitted fitted = Fit(Build({{"process", 400, 20, true}, {"devices", devices, 20, true}}), limit);
    ASSERT_EQ(fitted.keys, (std::vector<std::string>{"process", "devices"}));
    EXPECT_LE(fitted.listed[0], previous);
    EXPECT_GE(fitted.listed[0], 1);
    previous = fitted.listed[0];
  }
  EXPECT_LT(previous, 400);
}

}  // namespace
