#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cJSON.h"
#include "devclass/device_class_inventory.h"
#include "devclass_test_machine.h"
#include "fake_query_platform.h"
#include "fault_injection.h"
#include "query/query_run.h"
#include "report_text.h"

namespace {

int Failed(cJSON*) { return kFailed; }
// A report of the device classes alone.
const CollectorSet kDevicesOnly = {Failed, Failed, Failed, Failed, Failed, GetAllDeviceInfo};

class Inventory : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::ResetFaults();
    ResetFakeDevclass();
    ResetFakeQuery();
    FakeQuery().step = 0;
  }
  // Every device list and key is given back on every path.
  void TearDown() override { EXPECT_EQ(fakes::OutstandingSummary(), ""); }

  // Runs the inventory; the entries as "class|desc|#n|name,name; ...",
  // where #n stands for the GUID text of FakeGuid(n).
  std::string Walk(clock_t queryStart = 0) {
    cJSON* devices = cJSON_CreateArray();
    status = GetAllDeviceInfo(devices, queryStart);
    std::string summary;
    cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, devices) {
      if (!summary.empty()) summary += "; ";
      summary += Summary(entry);
    }
    cJSON_Delete(devices);
    return summary;
  }

  // "malformed" unless the members are "class", "desc", "guid" and "list"
  // in this order, the first three strings and the last an array.
  static std::string Summary(const cJSON* entry) {
    const char* keys[] = {"class", "desc", "guid", "list"};
    int member = 0;
    for (const cJSON* item = entry->child; item != nullptr; item = item->next, ++member) {
      if (member == 4 || std::string(item->string) != keys[member] ||
          !(member == 3 ? cJSON_IsArray(item) : cJSON_IsString(item)))
        return "malformed";
    }
    if (member != 4) return "malformed";
    const char* guid = cJSON_GetStringValue(cJSON_GetObjectItem(entry, "guid"));
    std::string guidText = "?";
    for (int n = 1; guid != nullptr && n <= static_cast<int>(FakeDevclass().classes.size()); ++n) {
      if (FakeGuidText(n) == guid) guidText = "#" + std::to_string(n);
    }
    std::string names;
    const cJSON* name = nullptr;
    cJSON_ArrayForEach(name, cJSON_GetObjectItem(entry, "list")) {
      if (!names.empty()) names += ",";
      names += cJSON_GetStringValue(name);
    }
    return std::string(cJSON_GetStringValue(cJSON_GetObjectItem(entry, "class"))) + "|" +
           cJSON_GetStringValue(cJSON_GetObjectItem(entry, "desc")) + "|" + guidText + "|" + names;
  }

  int status = 99;
};

TEST_F(Inventory, ClassesThatQualifyWithTheirNamedDevicesInOrder) {
  AddClass("Ports", {Friendly("COM1"), Described("LPT1"), Nameless(), Friendly("COM2")});
  AddClass("Empty", {});
  AddClass("LateNames", {Nameless(), Friendly("named later")});
  AddClass("Keyboard", {Described("PS/2 keyboard")}).description.reset();
  AddClass("InvalidData", {Friendly("i")}).enumerateResult = CR_INVALID_DATA;
  AddClass("RegistryError", {Friendly("r")}).enumerateResult = CR_REGISTRY_ERROR;
  AddClass(std::string(1000, 'n'), {Friendly("too long a class name")});
  AddClass("Unlisted", {Friendly("u")}).canListDevices = false;
  AddClass("Keyless", {Friendly("k")}).hasInstallerKey = false;
  AddClass("Mouse", {Friendly("USB mouse")});
  EXPECT_EQ(Walk(),
            "Ports|Ports devices|#1|COM1,LPT1,COM2; Keyboard||#4|PS/2 keyboard; Mouse|Mouse devices|#10|USB mouse");
  EXPECT_EQ(status, 0);
}

TEST_F(Inventory, TextsStoredWithoutTerminatorAreCutAtTheirBuffers) {
  // 1000 bytes fill the buffers exactly; the registry need not terminate them.
  FakeDevclass().textsStoredUnterminated = true;
  std::string longName(1000, 'd'), longDescription(1000, 'x');
  AddClass("Ports", {Friendly(longName), Friendly("COM2")}).description = longDescription;
  EXPECT_EQ(Walk(), "Ports|" + std::string(999, 'x') + "|#1|" + std::string(999, 'd') + ",COM2");
}

// Run in code page 932 (tests/devclass/CMakeLists.txt): a text that fills its
// 1000-byte buffer loses the character that the terminator would split, found
// by walking from the start. \x83\x5c is one character (its trail byte is the
// backslash), \x83\x81 another (its trail byte is a lead byte value).
TEST_F(Inventory, UnterminatedDoubleByteTextsAreCutAtACharacterBoundary) {
  if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
  FakeDevclass().textsStoredUnterminated = true;
  std::string pairs;
  for (int i = 0; i < 500; ++i) pairs += "\x83\x81";
  AddClass("Ports", {Friendly(std::string(998, 'd') + "\x83\x5c"), Friendly(pairs), Friendly("COM2")}).description =
      std::string(997, 'x') + "\x83\x81" + "y";
  EXPECT_EQ(Walk(), "Ports|" + std::string(997, 'x') + "\x83\x81|#1|" + std::string(998, 'd') + "," +
                        pairs.substr(0, 998) + ",COM2");
}

// In code page 932 a device name of a lead byte that nothing completes
// shows as no text, so it is no name, neither as the first device of a class
// nor after it.
TEST_F(Inventory, NameWithoutAWholeCharacterIsNoName) {
  if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
  AddClass("Ports", {Friendly("\x83"), Friendly("COM1")});
  AddClass("Mouse", {Friendly("USB mouse"), Friendly("\x83"), Friendly("ab\x83")});
  EXPECT_EQ(Walk(), "Mouse|Mouse devices|#2|USB mouse,ab");
}

TEST_F(Inventory, ClassesSharingANameListTheDevicesOfTheFirstGuid) {
  AddClass("Net", {Friendly("eth0")});
  AddClass("Net", {Friendly("wlan0"), Friendly("wlan1")});
  EXPECT_EQ(Walk(), "Net|Net devices|#1|eth0; Net|Net devices|#2|eth0");
  EXPECT_EQ(status, 0);
}

TEST_F(Inventory, PrintedEntriesFollowTheDevicesMember) {
  AddClass("Ports", {Friendly("COM1"), Friendly("COM2")});
  AddClass("Mouse", {Friendly("USB mouse")});
  EXPECT_EQ(ToAnsi(RunQuery(kDevicesOnly)),
            "{\n\t\"devices\":\t[{\n"
            "\t\t\t\"class\":\t\"Ports\",\n\t\t\t\"desc\":\t\"Ports devices\",\n\t\t\t\"guid\":\t\"" +
                FakeGuidText(1) + "\",\n\t\t\t\"list\":\t[\"COM1\", \"COM2\"]\n\t\t}, {\n" +
                "\t\t\t\"class\":\t\"Mouse\",\n\t\t\t\"desc\":\t\"Mouse devices\",\n\t\t\t\"guid\":\t\"" +
                FakeGuidText(2) + "\",\n\t\t\t\"list\":\t[\"USB mouse\"]\n\t\t}]\n}");
}

TEST_F(Inventory, NoQualifyingClassGivesAnEmptySection) {
  AddClass("Empty", {});
  AddClass("LateNames", {Nameless(), Friendly("named later")});
  EXPECT_EQ(ToAnsi(RunQuery(kDevicesOnly)), "{\n\t\"devices\":\t[]\n}");
  EXPECT_EQ(Walk(), "");
  EXPECT_EQ(status, 0);
}

// --- the time limit -------------------------------------------------------

TEST_F(Inventory, LimitTestedAfterEveryClassAndBeforeEveryDeviceAfterTheFirst) {
  AddClass("A", {Friendly("a0"), Friendly("a1"), Friendly("a2")});
  AddClass("NoDevices", {});
  AddClass("C", {Friendly("c0")});
  AddClass("Unlisted", {Friendly("u")}).canListDevices = false;
  AddClass("InvalidData", {Friendly("i")}).enumerateResult = CR_INVALID_DATA;
  // Each reading notes how many classes and devices had been asked for.
  std::vector<std::string> readings;
  FakeQuery().clock = [&readings] {
    readings.push_back(std::to_string(fakes::CallCount("CM_Enumerate_Classes")) + ":" +
                       std::to_string(fakes::CallCount("SetupDiEnumDeviceInfo")));
    return clock_t(0);
  };
  Walk();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readings, (std::vector<std::string>{"1:1", "1:2", "1:3", "1:4", "2:5", "3:6", "3:7", "4:7", "5:7"}));
}

struct LimitCase {
  clock_t queryStart;
  clock_t reading;  // every reading
  int status;
  const char* entries;
};

class TimeLimit : public Inventory, public ::testing::WithParamInterface<LimitCase> {};

// A clock past the limit from its first reading still lets the first class
// and its first device in: the limit is first tested before device index 1.
TEST_P(TimeLimit, PassedOnlyWhenMoreThanTheLimitHasElapsedSinceTheQueryStart) {
  AddClass("A", {Friendly("a0"), Friendly("a1")});
  AddClass("B", {Friendly("b0")});
  FakeQuery().now = GetParam().reading;
  EXPECT_EQ(Walk(GetParam().queryStart), GetParam().entries);
  EXPECT_EQ(status, GetParam().status);
}

const char kAll[] = "A|A devices|#1|a0,a1; B|B devices|#2|b0";
const char kFirstDeviceOnly[] = "A|A devices|#1|a0";
INSTANTIATE_TEST_SUITE_P(Readings, TimeLimit,
                         ::testing::Values(LimitCase{0, 28000, 0, kAll}, LimitCase{0, 28001, -2, kFirstDeviceOnly},
                                           LimitCase{5000, 33000, 0, kAll},
                                           LimitCase{5000, 33001, -2, kFirstDeviceOnly},
                                           LimitCase{5000, 28001, 0, kAll},
                                           // The 32-bit clock wrapped after the query began.
                                           LimitCase{INT32_MAX - 100, INT32_MIN + 27899, 0, kAll},
                                           LimitCase{INT32_MAX - 100, INT32_MIN + 27900, -2, kFirstDeviceOnly},
                                           LimitCase{INT32_MAX - 100, INT32_MIN + 5, 0, kAll}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                           auto name = [](clock_t reading) {
                             return reading < 0 ? "minus" + std::to_string(-static_cast<int64_t>(reading))
                                                : std::to_string(reading);
                           };
                           return "start" + name(info.param.queryStart) + "_reading" + name(info.param.reading);
                         });

struct PassingCase {
  const char* what;
  int devicesFetched;  // the clock is past the limit once this many were
  const char* entries;
  int classesAsked;
};

class LimitPassed : public Inventory, public ::testing::WithParamInterface<PassingCase> {};

TEST_P(LimitPassed, DropsTheSection) {
  AddClass("A", {Friendly("a0"), Friendly("a1"), Friendly("a2")});
  AddClass("B", {Friendly("b0")});
  int threshold = GetParam().devicesFetched;
  FakeQuery().clock = [threshold] {
    return clock_t(fakes::CallCount("SetupDiEnumDeviceInfo") >= threshold ? 28001 : 0);
  };
  EXPECT_EQ(Walk(), GetParam().entries);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(fakes::CallCount("CM_Enumerate_Classes"), GetParam().classesAsked);

  fakes::ResetFaults();
  EXPECT_EQ(ToAnsi(RunQuery(kDevicesOnly)), "{\n}");
}

// B's second fetch is the one past its last device: the class list is
// complete, and its end is never asked for.
INSTANTIATE_TEST_SUITE_P(Walks, LimitPassed,
                         ::testing::Values(PassingCase{"InTheMiddleOfAClass", 2, "A|A devices|#1|a0,a1", 1},
                                           PassingCase{"WithTheLastClass", 6,
                                                       "A|A devices|#1|a0,a1,a2; B|B devices|#2|b0", 2}),
                         [](const ::testing::TestParamInfo<PassingCase>& info) { return info.param.what; });

// --- failures at every platform call ----------------------------------------

TEST_F(Inventory, AFailureAtAnyCallSkipsAtMostItsClassOrDeviceAndLeavesNothingOpen) {
  AddClass("Ports", {Friendly("COM1"), Described("LPT1"), Nameless(), Friendly("COM2")});
  AddClass("Keyboard", {Described("PS/2 keyboard")});
  AddClass("Empty", {});
  const std::string clean = Walk();
  ASSERT_EQ(clean, "Ports|Ports devices|#1|COM1,LPT1,COM2; Keyboard|Keyboard devices|#2|PS/2 keyboard");
  std::vector<std::pair<std::string, int>> calls;
  for (const std::string& operation : fakes::OperationsCalled()) {
    // A release the platform refuses is nothing the inventory can answer.
    if (operation == "SetupDiDestroyDeviceInfoList" || operation == "RegCloseKey") continue;
    calls.emplace_back(operation, fakes::CallCount(operation));
  }
  for (const auto& [operation, count] : calls) {
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE(operation + " call " + std::to_string(n));
      fakes::ResetFaults();
      fakes::FailOperation(operation, n);
      std::string entries = Walk();
      EXPECT_EQ(status, 0);
      EXPECT_EQ(fakes::OutstandingSummary(), "");
      // What is left is made of whole entries, each with a name at least.
      EXPECT_EQ(entries.find("malformed"), std::string::npos) << entries;
      EXPECT_EQ((entries + ";").find("|;"), std::string::npos) << entries;
    }
  }
}

}  // namespace
