#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cJSON.h"
#include "cjson_allocations.h"
#include "devclass/class_device_name.h"
#include "devclass/class_entry.h"
#include "devclass/device_class_info.h"
#include "devclass_test_machine.h"
#include "fault_injection.h"
#include "report_text.h"

namespace {

// A test name from the case's description.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.what;
  for (char& ch : name) ch = isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

class ClassLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::ResetFaults();
    ResetFakeDevclass();
  }
  // Every device list and key is given back on every path.
  void TearDown() override { EXPECT_EQ(fakes::OutstandingSummary(), ""); }
};

// --- GetClassDeviceName ---------------------------------------------------

struct NameCase {
  const char* what;
  const char* className;
  DWORD index;
  const char* failOperation;  // failed at every call listed in failCalls
  int failCalls[2];
  int result;
  const char* name;
};

const NameCase kNameCases[] = {
    {"friendly name first", "Ports", 0, nullptr, {}, 0, "COM1"},
    {"description when there is no friendly name", "Ports", 1, nullptr, {}, 0, "LPT1"},
    {"neither name", "Ports", 2, nullptr, {}, -4, ""},
    {"past the last device", "Ports", 3, nullptr, {}, -1, ""},
    {"no class of that name", "Modem", 0, nullptr, {}, -1, ""},
    {"GUID count cannot be learnt", "Ports", 0, "SetupDiClassGuidsFromNameA", {1}, -1, ""},
    {"GUIDs cannot be read", "Ports", 0, "SetupDiClassGuidsFromNameA", {2}, -2, ""},
    {"no room for the GUIDs", "Ports", 0, "devclass_platform::malloc", {1}, -2, ""},
    {"device list cannot be built", "Ports", 0, "SetupDiGetClassDevsA", {1}, -1, ""},
    {"device cannot be fetched", "Ports", 0, "SetupDiEnumDeviceInfo", {1}, -1, ""},
    {"friendly name fails, description read",
     "Ports",
     0,
     "SetupDiGetDeviceRegistryPropertyA",
     {1},
     0,
     "COM1 (description)"},
    {"both properties fail", "Ports", 0, "SetupDiGetDeviceRegistryPropertyA", {1, 2}, -4, ""},
};

class ClassDeviceName : public ClassLookup, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ClassDeviceName, ResultAndBuffer) {
  const NameCase& c = GetParam();
  AddClass("Ports", {Friendly("COM1"), Described("LPT1"), Nameless()});
  if (c.failOperation != nullptr) {
    for (int call : c.failCalls) {
      if (call != 0) fakes::FailOperation(c.failOperation, call);
    }
  }
  char name[kDeviceNameBufferSize];
  memset(name, 'x', sizeof name);  // what an earlier lookup left
  name[sizeof name - 1] = '\0';
  EXPECT_EQ(GetClassDeviceName(c.className, c.index, name), c.result);
  EXPECT_STREQ(name, c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClassDeviceName, ::testing::ValuesIn(kNameCases), CaseName<NameCase>);

TEST_F(ClassLookup, NameOfLongestFittingPropertyAndFallbackPastIt) {
  std::string longest(kDeviceNameBufferSize - 1, 'n');
  AddClass("Ports", {Friendly(longest), FakeDevice{std::string(kDeviceNameBufferSize, 'f'), "short"}});
  char name[kDeviceNameBufferSize];
  EXPECT_EQ(GetClassDeviceName("Ports", 0, name), 0);
  EXPECT_EQ(std::string(name), longest);
  // A friendly name that does not fit the buffer fails; the description is used.
  EXPECT_EQ(GetClassDeviceName("Ports", 1, name), 0);
  EXPECT_STREQ(name, "short");
}

// --- GetDeviceClassInfo ---------------------------------------------------

struct ClassCase {
  const char* what;
  void (*arrange)(FakeDeviceClass& entry);
  int result;
  bool usable;
  const char* description;  // when usable
};

const ClassCase kClassCases[] = {
    {"read", [](FakeDeviceClass&) {}, 0, true, "Ports devices"},
    {"invalid data", [](FakeDeviceClass& e) { e.enumerateResult = CR_INVALID_DATA; }, -2, false, nullptr},
    {"other configuration error", [](FakeDeviceClass& e) { e.enumerateResult = CR_REGISTRY_ERROR; }, -3, false,
     nullptr},
    {"configuration manager fails", [](FakeDeviceClass&) { fakes::FailOperation("CM_Enumerate_Classes"); }, -3, false,
     nullptr},
    {"class name cannot be read", [](FakeDeviceClass&) { fakes::FailOperation("SetupDiClassNameFromGuidA"); }, -4,
     false, nullptr},
    {"class name does not fit", [](FakeDeviceClass& e) { e.name.assign(kClassNameBufferSize, 'c'); }, -4, false,
     nullptr},
    {"no device list", [](FakeDeviceClass& e) { e.canListDevices = false; }, 0, false, nullptr},
    {"no installer key", [](FakeDeviceClass& e) { e.hasInstallerKey = false; }, 0, false, nullptr},
    {"key without default value", [](FakeDeviceClass& e) { e.description.reset(); }, 0, true, ""},
    {"description cannot be read", [](FakeDeviceClass&) { fakes::FailOperation("RegQueryValueA"); }, 0, true, ""},
    {"description longer than the room",
     [](FakeDeviceClass& e) { e.description = std::string(kClassDescriptionBufferSize, 'd'); }, 0, true, ""},
};

class DeviceClassInfo : public ClassLookup, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(DeviceClassInfo, ResultAndOutputs) {
  const ClassCase& c = GetParam();
  c.arrange(AddClass("Ports", {Friendly("COM1")}));
  char name[kClassNameBufferSize] = "earlier";
  char description[kClassDescriptionBufferSize];
  memset(description, 'x', sizeof description);
  description[sizeof description - 1] = '\0';
  GUID guid = {};
  bool usable = true;
  EXPECT_EQ(GetDeviceClassInfo(0, name, &guid, description, &usable), c.result);
  EXPECT_EQ(usable, c.usable);
  if (c.usable) {
    EXPECT_STREQ(name, FakeDevclass().classes[0].name.c_str());
    EXPECT_TRUE(IsEqualGUID(guid, FakeGuid(1)));
    EXPECT_STREQ(description, c.description);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceClassInfo, ::testing::ValuesIn(kClassCases), CaseName<ClassCase>);

TEST_F(ClassLookup, EndOfClassListAndLongestTexts) {
  FakeDeviceClass& entry = AddClass(std::string(kClassNameBufferSize - 1, 'c'), {Friendly("COM1")});
  entry.description = std::string(kClassDescriptionBufferSize - 1, 'd');
  char name[kClassNameBufferSize];
  char description[kClassDescriptionBufferSize];
  GUID guid;
  bool usable = false;
  ASSERT_EQ(GetDeviceClassInfo(0, name, &guid, description, &usable), 0);
  EXPECT_TRUE(usable);
  EXPECT_EQ(std::string(name), entry.name);
  EXPECT_EQ(std::string(description), *entry.description);
  usable = true;
  EXPECT_EQ(GetDeviceClassInfo(1, name, &guid, description, &usable), -1);
  EXPECT_FALSE(usable);
}

// --- AddClassEntry --------------------------------------------------------

TEST_F(ClassLookup, EntryMembersInOrderAppendedWithItsList) {
  cJSON* section = cJSON_CreateArray();
  cJSON_AddItemToArray(section, cJSON_CreateString("before"));
  GUID guid = FakeGuid(10);
  cJSON* list = AddClassEntry(section, "Ports", "Ports (COM & LPT)", &guid);
  ASSERT_NE(list, nullptr);
  cJSON* entry = cJSON_GetArrayItem(section, 1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(cJSON_GetObjectItem(entry, "list"), list);
  EXPECT_EQ(PrintedText(entry), "{\n\t\"class\":\t\"Ports\",\n\t\"desc\":\t\"Ports (COM & LPT)\",\n\t\"guid\":\t\"" +
                                    FakeGuidText(10) + "\",\n\t\"list\":\t[]\n}");
  EXPECT_EQ(FakeGuidText(10).size(), 38u);
  cJSON_Delete(section);
}

TEST_F(ClassLookup, NoEntryWithoutAnArgumentOrGuidText) {
  GUID guid = FakeGuid(1);
  cJSON* section = cJSON_CreateArray();
  EXPECT_EQ(AddClassEntry(nullptr, "Ports", "d", &guid), nullptr);
  EXPECT_EQ(AddClassEntry(section, nullptr, "d", &guid), nullptr);
  EXPECT_EQ(AddClassEntry(section, "Ports", nullptr, &guid), nullptr);
  EXPECT_EQ(AddClassEntry(section, "Ports", "d", nullptr), nullptr);
  fakes::FailOperation("StringFromGUID2");
  EXPECT_EQ(AddClassEntry(section, "Ports", "d", &guid), nullptr);
  EXPECT_EQ(PrintedText(section), "[]");
  cJSON_Delete(section);
}

// Out of memory: a string member that cannot be created is absent and the
// entry still goes in with the rest; without the entry object or its "list"
// the class gets no entry. Nothing leaks either way.
TEST_F(ClassLookup, EntryOutOfMemoryAnywhereLosesOnlyAStringMemberOrTheWholeEntry) {
  GUID guid = FakeGuid(1);
  const std::vector<std::pair<std::string, std::string>> kComplete = {
      {"class", "Ports"}, {"desc", "Ports devices"}, {"guid", FakeGuidText(1)}, {"list", "[]"}};
  fakes::CountedCjsonAllocations counted;
  int skipped = 0;
  std::set<std::string> absentMembers;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of the entry fails");
    fakes::ResetFaults();
    cJSON* section = cJSON_CreateArray();
    fakes::FailOperation("cJSON_malloc", n + 1);  // the first allocation is the section
    cJSON* list = AddClassEntry(section, "Ports", "Ports devices", &guid);
    bool noneFailed = fakes::CallCount("cJSON_malloc") <= n;
    if (list == nullptr) {
      EXPECT_EQ(cJSON_GetArraySize(section), 0);
      ++skipped;
    } else {
      ASSERT_EQ(cJSON_GetArraySize(section), 1);
      cJSON* entry = cJSON_GetArrayItem(section, 0);
      // The members that are there are the complete entry's, in its order, "list" last.
      // (Read without printing: the next allocation may be the one set to fail.)
      std::vector<std::pair<std::string, std::string>> members;
      for (cJSON* m = entry->child; m != nullptr; m = m->next) {
        bool emptyArray = cJSON_IsArray(m) && m->child == nullptr;
        members.emplace_back(m->string, cJSON_IsString(m) ? m->valuestring : emptyArray ? "[]" : "other");
      }
      size_t at = 0;
      for (const auto& member : members) {
        while (at < kComplete.size() && kComplete[at] != member) ++at;
        EXPECT_LT(at, kComplete.size()) << member.first << " " << member.second;
      }
      ASSERT_FALSE(members.empty());
      EXPECT_EQ(members.back().first, "list");
      EXPECT_EQ(cJSON_GetObjectItem(entry, "list"), list);
      for (const auto& member : kComplete)
        if (cJSON_GetObjectItem(entry, member.first.c_str()) == nullptr) absentMembers.insert(member.first);
      if (noneFailed) {
        EXPECT_EQ(members, kComplete);
      }
      // The list returned is the entry's own: the names added to it are freed with the section.
      cJSON_AddItemToArray(list, cJSON_CreateString("COM1"));
    }
    cJSON_Delete(section);
    EXPECT_EQ(fakes::Outstanding("cjson"), 0);
    if (noneFailed) break;
  }
  // The entry object, the list and the list's key.
  EXPECT_EQ(skipped, 3);
  EXPECT_EQ(absentMembers, (std::set<std::string>{"class", "desc", "guid"}));
}

}  // namespace
