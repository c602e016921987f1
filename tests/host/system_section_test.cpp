#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cJSON.h"
#include "fake_host_platform.h"
#include "cjson_allocations.h"
#include "fault_injection.h"
#include "host/core_device_section.h"
#include "host/system_section.h"
#include "host_test_support.h"

namespace {

using Keys = std::vector<std::string>;

using SystemSection = HostSectionTest;

// The fake answers as 32-bit Windows; the 64-bit build reports 64 unasked.
const double kBitsOnThe32BitFake = sizeof(void*) == 8 ? 64 : 32;

TEST_F(SystemSection, MembersInOrderFromTheRecord) {
  ASSERT_EQ(GetOSSystemInfo(section), 0);
  EXPECT_EQ(MemberKeys(section), (Keys{"os", "name", "dir"}));
  EXPECT_EQ(MemberKeys(cJSON_GetObjectItem(section, "os")), (Keys{"osVersion", "osBit"}));
  EXPECT_EQ(MemberKeys(cJSON_GetObjectItem(section, "name")), (Keys{"computerName", "userName"}));
  EXPECT_EQ(MemberKeys(cJSON_GetObjectItem(section, "dir")), (Keys{"sysDir", "winDir"}));
  EXPECT_EQ(StringAt(section, "os/osVersion"), "Windows 7 Service Pack 1");
  EXPECT_EQ(NumberAt(section, "os/osBit"), kBitsOnThe32BitFake);
  EXPECT_EQ(StringAt(section, "name/computerName"), "TESTBOX");
  EXPECT_EQ(StringAt(section, "name/userName"), "tester");
  EXPECT_EQ(StringAt(section, "dir/sysDir"), "C:\\windows\\system32");
  EXPECT_EQ(StringAt(section, "dir/winDir"), "C:\\windows");
}

TEST_F(SystemSection, OsBitFollowsTheWow64Test) {
  struct Case {
    const char* name;
    BOOL wow64;
    bool hasFunction;
    const char* failing;
    double bits;
  } cases[] = {{"WOW64", TRUE, true, nullptr, 64},
               {"32-bit Windows", FALSE, true, nullptr, 32},
               {"no IsWow64Process", TRUE, false, nullptr, 32},
               {"IsWow64Process fails", TRUE, true, "IsWow64Process", 32},
               {"kernel32 cannot be loaded", TRUE, true, "LoadLibraryW", 32}};
  for (const Case& c : cases) {
    Restart();
    FakeHost().wow64 = c.wow64;
    FakeHost().hasIsWow64Process = c.hasFunction;
    if (c.failing) fakes::FailOperation(c.failing);
    ASSERT_EQ(GetOSSystemInfo(section), 0) << c.name;
    // The 64-bit build runs only on 64-bit Windows and does not ask.
    EXPECT_EQ(NumberAt(section, "os/osBit"), sizeof(void*) == 8 ? 64 : c.bits) << c.name;
    EXPECT_EQ(fakes::OutstandingSummary(), "") << c.name;
  }
}

TEST_F(SystemSection, FailingNameAndDirectoryQueriesGiveEmptyStrings) {
  for (const char* op : {"GetComputerNameA", "GetUserNameA", "GetSystemDirectoryA", "GetWindowsDirectoryA"})
    fakes::FailOperation(op);
  ASSERT_EQ(GetOSSystemInfo(section), 0);
  for (const char* path : {"name/computerName", "name/userName", "dir/sysDir", "dir/winDir"})
    EXPECT_EQ(StringAt(section, path), "") << path;
}

TEST_F(SystemSection, UnnamedVersionWithoutServicePackIsAnEmptyString) {
  // 6.4: what the previews of Windows 10 answered, which no row names.
  FakeHost().version.dwMinorVersion = 4;
  FakeHost().version.szCSDVersion[0] = '\0';
  SetFakeNativeVersionAsTold();
  ASSERT_EQ(GetOSSystemInfo(section), 0);
  EXPECT_EQ(StringAt(section, "os/osVersion"), "");
}

TEST_F(SystemSection, FirstReaderFillsTheRecordForEveryLaterQuery) {
  ASSERT_EQ(GetOSSystemInfo(section), 0);
  FakeHost().computerName = "OTHER";
  FakeHost().wow64 = TRUE;
  cJSON* core = cJSON_CreateObject();
  cJSON* again = cJSON_CreateObject();
  EXPECT_EQ(GetCoreDeviceInfo(core), 0);
  EXPECT_EQ(GetOSSystemInfo(again), 0);
  EXPECT_EQ(StringAt(again, "name/computerName"), "TESTBOX");
  EXPECT_EQ(NumberAt(again, "os/osBit"), kBitsOnThe32BitFake);
  EXPECT_EQ(fakes::CallCount("GetComputerNameA"), 1);
  cJSON_Delete(core);
  cJSON_Delete(again);
}

bool IsObjectAt(const cJSON* object, const char* key) { return cJSON_IsObject(cJSON_GetObjectItem(object, key)); }

// The containers that hold the members: a section fails exactly when one of
// them is missing, and a missing member of its own costs only that member.
bool CoreDeviceContainersWhole(const cJSON* section) {
  const cJSON* info = cJSON_GetObjectItem(cJSON_GetObjectItem(section, "disk"), "info");
  return IsObjectAt(section, "disk") && IsObjectAt(section, "cpu") && IsObjectAt(section, "mem") &&
         cJSON_IsArray(info) && cJSON_GetArraySize(info) == 2 && cJSON_IsObject(info->child) &&
         cJSON_IsObject(info->child->next);
}

bool SystemContainersWhole(const cJSON* section) {
  return IsObjectAt(section, "os") && IsObjectAt(section, "name") && IsObjectAt(section, "dir");
}

TEST(HostSectionsOutOfMemory, EveryAllocationFailureFailsCleanly) {
  using Collector = int (*)(cJSON*);
  const struct {
    Collector collect;
    bool (*containersWhole)(const cJSON*);
  } kSections[] = {{GetCoreDeviceInfo, CoreDeviceContainersWhole}, {GetOSSystemInfo, SystemContainersWhole}};
  for (const auto& sectionCase : kSections) {
    Collector collect = sectionCase.collect;
    int failed = 0;
    for (int n = 2;; ++n) {  // the first allocation is the section itself
      ResetFakeHost();
      FakeDrive c;
      c.totalBytes = 1ull << 36;
      FakeHost().drives = {c, c};
      FakeHost().drives[1].letter = 'D';
      fakes::CountedCjsonAllocations counted;
      cJSON* s = cJSON_CreateObject();
      fakes::FailOperation("cJSON_malloc", n);
      int status = collect(s);
      bool reached = fakes::CallCount("cJSON_malloc") >= n;
      EXPECT_EQ(status, sectionCase.containersWhole(s) ? 0 : -1) << "allocation " << n;
      cJSON_Delete(s);
      EXPECT_EQ(fakes::OutstandingSummary(), "") << "allocation " << n;
      if (!reached) {
        EXPECT_EQ(status, 0);
        break;
      }
      if (status == -1) ++failed;
    }
    EXPECT_GT(failed, 0);
  }
}

}  // namespace
