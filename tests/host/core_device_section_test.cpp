#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cJSON.h"
#include "fake_host_platform.h"
#include "fake_process_platform.h"
#include "fault_injection.h"
#include "host/core_device_section.h"
#include "host_test_support.h"
#include "process/measured_clock.h"

namespace {

using Keys = std::vector<std::string>;

FakeDrive Fixed(char letter, uint64_t total, uint64_t free) {
  FakeDrive d;
  d.letter = letter;
  d.type = DRIVE_FIXED;
  d.totalBytes = total;
  d.freeBytes = free;
  d.availableBytes = free / 2;
  d.totalClusters = static_cast<DWORD>(total / 4096);
  d.freeClusters = static_cast<DWORD>(free / 4096);
  return d;
}

FakeDrive Other(char letter, UINT type) {
  FakeDrive d;
  d.letter = letter;
  d.type = type;
  return d;
}

class CoreDevice : public HostSectionTest {
 protected:
  const cJSON* Info() { return cJSON_GetObjectItem(cJSON_GetObjectItem(section, "disk"), "info"); }
  Keys InfoNames() {
    Keys names;
    const cJSON* entry;
    cJSON_ArrayForEach(entry, Info()) names.push_back(StringAt(entry, "name"));
    return names;
  }
};

TEST_F(CoreDevice, FixedDiskAndOpticalDriveGiveOneEntryAndCountTwo) {
  FakeHost().drives = {Fixed('C', 500107862016ull, 123456789012ull), Other('D', DRIVE_CDROM)};
  ASSERT_EQ(GetCoreDeviceInfo(section), 0);
  EXPECT_EQ(MemberKeys(section), (Keys{"disk", "cpu", "mem"}));
  const cJSON* disk = cJSON_GetObjectItem(section, "disk");
  EXPECT_EQ(MemberKeys(disk), (Keys{"info", "count"}));
  EXPECT_EQ(NumberAt(disk, "count"), 2);
  ASSERT_EQ(cJSON_GetArraySize(Info()), 1);
  const cJSON* c = cJSON_GetArrayItem(Info(), 0);
  EXPECT_EQ(MemberKeys(c), (Keys{"name", "qwTotalBytes", "qwFreeBytes", "dwTotalCluster", "dwFreeCLusters",
                                 "dwSectPerClust", "dwBytesPerSect"}));
  EXPECT_EQ(StringAt(c, "name"), "C:\\");
  EXPECT_EQ(StringAt(c, "qwTotalBytes"), "465.76 GB");
  // The volume's free bytes, not those available to the caller.
  EXPECT_EQ(StringAt(c, "qwFreeBytes"), "114.98 GB");
  EXPECT_EQ(NumberAt(c, "dwTotalCluster"), 122096646);
  EXPECT_EQ(NumberAt(c, "dwFreeCLusters"), 30140817);
  EXPECT_EQ(NumberAt(c, "dwSectPerClust"), 8);
  EXPECT_EQ(NumberAt(c, "dwBytesPerSect"), 512);
}

TEST_F(CoreDevice, OnlyFixedDrivesInListOrderAndCountOfAll) {
  FakeHost().drives = {Other('A', DRIVE_REMOVABLE), Fixed('C', 1ull << 40, 1ull << 30), Other('E', DRIVE_REMOTE),
                       Fixed('F', 1023, 0),         Other('G', DRIVE_RAMDISK),          Other('H', DRIVE_UNKNOWN)};
  ASSERT_EQ(GetCoreDeviceInfo(section), 0);
  EXPECT_EQ(InfoNames(), (Keys{"C:\\", "F:\\"}));
  EXPECT_EQ(StringAt(cJSON_GetArrayItem(Info(), 0), "qwTotalBytes"), "1024.00 GB");
  EXPECT_EQ(StringAt(cJSON_GetArrayItem(Info(), 1), "qwTotalBytes"), "1023 B");
  EXPECT_EQ(StringAt(cJSON_GetArrayItem(Info(), 1), "qwFreeBytes"), "0 B");
  EXPECT_EQ(NumberAt(section, "disk/count"), 6);
}

// A fixed drive that cannot be measured, with the answers Windows gives, is
// left out with its line; the other drives, "count" and the rest stay.
TEST_F(CoreDevice, UnmeasurableFixedDriveIsLeftOutWithItsLogLine) {
  struct Case {
    const char* what;
    DWORD error;  // of the drive's space queries; 0 for a fault below
    const char* fault;  // the one query made to fail at its second call
    const char* line;
  } cases[] = {
      {"BitLocker-locked volume", kLockedVolumeError, "",
       "[WARNING] GetDiskInfo: GetDiskFreeSpaceExA fail! drive: E:\\ error: 2150694912\r\n"},
      {"RAW partition", ERROR_UNRECOGNIZED_VOLUME, "",
       "[WARNING] GetDiskInfo: GetDiskFreeSpaceExA fail! drive: E:\\ error: 1005\r\n"},
      {"root the caller may not list", ERROR_ACCESS_DENIED, "",
       "[WARNING] GetDiskInfo: GetDiskFreeSpaceExA fail! drive: E:\\ error: 5\r\n"},
      {"volume not ready", ERROR_NOT_READY, "",
       "[WARNING] GetDiskInfo: GetDiskFreeSpaceExA fail! drive: E:\\ error: 21\r\n"},
      {"cluster query fails alone", 0, "GetDiskFreeSpaceA",
       "[WARNING] GetDiskInfo: GetDiskFreeSpaceA fail! drive: E:\\ error: 87\r\n"},
  };
  for (const Case& c : cases) {
    Restart();
    FakeDrive e = Fixed('E', 1ull << 36, 0);
    e.spaceError = c.error;
    FakeHost().drives = {Fixed('C', 1ull << 36, 1ull << 35), Other('D', DRIVE_CDROM), e, Fixed('F', 1ull << 30, 0)};
    if (*c.fault) fakes::FailOperation(c.fault, 2);
    TestLog log;
    ASSERT_EQ(GetCoreDeviceInfo(section), 0) << c.what;
    EXPECT_EQ(log.Close(), c.line) << c.what;
    EXPECT_EQ(InfoNames(), (Keys{"C:\\", "F:\\"})) << c.what;
    // Every letter of the list, the one left out included, whatever its type.
    EXPECT_EQ(NumberAt(section, "disk/count"), 4) << c.what;
    EXPECT_EQ(MemberKeys(section), (Keys{"disk", "cpu", "mem"})) << c.what;
    EXPECT_EQ(MemberKeys(cJSON_GetObjectItem(section, "cpu")), (Keys{"vendor", "brand", "type", "arch", "freq", "num"}))
        << c.what;
    EXPECT_EQ(StringAt(section, "mem/totalPhys"), "8.00 GB") << c.what;
    EXPECT_EQ(fakes::OutstandingSummary(), "") << c.what;
  }
}

TEST_F(CoreDevice, EveryFixedDriveUnmeasurableGivesAnEmptyListAndOneLineEach) {
  FakeDrive c = Fixed('C', 1ull << 36, 1ull << 35), d = Fixed('D', 1ull << 36, 0);
  c.spaceError = ERROR_ACCESS_DENIED;
  d.spaceError = kLockedVolumeError;
  FakeHost().drives = {c, d};
  TestLog log;
  ASSERT_EQ(GetCoreDeviceInfo(section), 0);
  EXPECT_EQ(log.Close(),
            "[WARNING] GetDiskInfo: GetDiskFreeSpaceExA fail! drive: C:\\ error: 5\r\n"
            "[WARNING] GetDiskInfo: GetDiskFreeSpaceExA fail! drive: D:\\ error: 2150694912\r\n");
  EXPECT_EQ(cJSON_GetArraySize(Info()), 0);
  EXPECT_EQ(NumberAt(section, "disk/count"), 2);
}

TEST_F(CoreDevice, NoDriveListGivesAnEmptyInfoAndCountZero) {
  struct Case {
    const char* name;
    int failingCall;  // of GetLogicalDriveStringsA; -1 for none
    bool drives;
  } cases[] = {{"no drives", -1, false}, {"length query fails", 1, true}, {"read fails", 2, true}};
  for (const Case& c : cases) {
    Restart();
    if (c.drives) FakeHost().drives = {Fixed('C', 1ull << 36, 1ull << 35)};
    if (c.failingCall > 0) fakes::FailOperation("GetLogicalDriveStringsA", c.failingCall);
    ASSERT_EQ(GetCoreDeviceInfo(section), 0) << c.name;
    ASSERT_TRUE(cJSON_IsArray(Info())) << c.name;
    EXPECT_EQ(cJSON_GetArraySize(Info()), 0) << c.name;
    EXPECT_EQ(NumberAt(section, "disk/count"), 0) << c.name;
    EXPECT_TRUE(FakeHost().driveTypeQueries.empty()) << c.name;
    EXPECT_EQ(fakes::OutstandingSummary(), "") << c.name;
  }
}

TEST_F(CoreDevice, DriveAddedBeforeTheReadIsReadAgain) {
  FakeHost().drives = {Fixed('C', 1ull << 36, 1ull << 35)};
  FakeHost().beforeDriveStrings = [](int call) {
    if (call == 2) FakeHost().drives.push_back(Fixed('E', 1ull << 30, 1ull << 20));
  };
  ASSERT_EQ(GetCoreDeviceInfo(section), 0);
  EXPECT_EQ(InfoNames(), (Keys{"C:\\", "E:\\"}));
  EXPECT_EQ(NumberAt(section, "disk/count"), 2);
  EXPECT_EQ(FakeHost().driveTypeQueries, (Keys{"C:\\", "E:\\"}));
}

TEST_F(CoreDevice, DriveListThatKeepsGrowingIsReportedEmpty) {
  FakeHost().drives = {Fixed('C', 1ull << 36, 1ull << 35)};
  FakeHost().beforeDriveStrings = [](int call) {
    if (call >= 2) FakeHost().drives.push_back(Fixed(static_cast<char>('D' + call), 1ull << 30, 0));
  };
  ASSERT_EQ(GetCoreDeviceInfo(section), 0);
  EXPECT_EQ(cJSON_GetArraySize(Info()), 0);
  EXPECT_EQ(NumberAt(section, "disk/count"), 0);
  // Not one unfilled byte was taken for a drive.
  EXPECT_TRUE(FakeHost().driveTypeQueries.empty());
}

TEST_F(CoreDevice, DriveRemovedBeforeTheReadWalksOnlyWhatWasFilled) {
  FakeHost().drives = {Fixed('C', 1ull << 36, 1ull << 35), Fixed('E', 1ull << 30, 0), Other('F', DRIVE_CDROM)};
  FakeHost().beforeDriveStrings = [](int call) {
    if (call == 2) FakeHost().drives.pop_back();
  };
  ASSERT_EQ(GetCoreDeviceInfo(section), 0);
  EXPECT_EQ(FakeHost().driveTypeQueries, (Keys{"C:\\", "E:\\"}));
  EXPECT_EQ(NumberAt(section, "disk/count"), 2);
}

TEST_F(CoreDevice, NoBufferForTheDriveListGivesAnEmptyList) {
  FakeHost().drives = {Fixed('C', 1ull << 36, 1ull << 35)};
  fakes::FailOperation("host_platform::malloc");
  ASSERT_EQ(GetCoreDeviceInfo(section), 0);
  EXPECT_EQ(cJSON_GetArraySize(Info()), 0);
  EXPECT_EQ(NumberAt(section, "disk/count"), 0);
}

TEST_F(CoreDevice, CpuFromTheRecordAndTheMeasuredClock) {
  SetFakeCpuVendor("GenuineIntel");
  SetFakeCpuBrand("  Intel(R) Core(TM) i5-4590 CPU @ 3.30GHz      ");
  // "num" counts every active processor of every group, as the CPU usage
  // share does: not GetSystemInfo's current group (or WOW64's 32).
  FakeHost().system.dwNumberOfProcessors = 32;
  ResetFakeProcesses();
  FakeProcesses().processors = 96;
  ASSERT_EQ(GetCoreDeviceInfo(section), 0);
  const cJSON* cpu = cJSON_GetObjectItem(section, "cpu");
  EXPECT_EQ(MemberKeys(cpu), (Keys{"vendor", "brand", "type", "arch", "freq", "num"}));
  EXPECT_EQ(StringAt(cpu, "vendor"), "GenuineIntel");
  EXPECT_EQ(StringAt(cpu, "brand"), "  Intel(R) Core(TM) i5-4590 CPU @ 3.30GHz      ");
  EXPECT_EQ(StringAt(cpu, "type"), "Pentium, Cpu Model 58, Stepping 9");
  EXPECT_EQ(StringAt(cpu, "arch"), "Intel x86, CPU vendor is 6");
  EXPECT_EQ(NumberAt(cpu, "freq"), 0);  // never measured since load
  EXPECT_EQ(NumberAt(cpu, "num"), 96);

  // The rate follows the sampler; the record does not.
  MeasuredClockGHz = 3.3f;
  FakeProcesses().processors = 2;
  cJSON* again = cJSON_CreateObject();
  ASSERT_EQ(GetCPUInfo(again), 0);
  EXPECT_EQ(NumberAt(again, "freq"), static_cast<double>(3.3f));
  EXPECT_EQ(NumberAt(again, "num"), 96);
  cJSON_Delete(again);
  ResetFakeProcesses();
}

TEST_F(CoreDevice, MemoryFiguresAreThoseOfTheFirstFill) {
  FakeHost().memory.ullTotalPageFile = 12884901888ull;
  FakeHost().memory.ullAvailPageFile = 7516192768ull;
  ASSERT_EQ(GetCoreDeviceInfo(section), 0);
  const cJSON* mem = cJSON_GetObjectItem(section, "mem");
  EXPECT_EQ(MemberKeys(mem), (Keys{"pageSize", "totalPhys", "availPhys", "totalVirtual", "availVirtual",
                                   "totalPageFile", "availPageFile"}));
  EXPECT_EQ(StringAt(mem, "pageSize"), "4.00 KB");
  EXPECT_EQ(StringAt(mem, "totalPhys"), "8.00 GB");
  EXPECT_EQ(StringAt(mem, "availPhys"), "3.00 GB");
  EXPECT_EQ(StringAt(mem, "totalVirtual"), "2.00 GB");
  EXPECT_EQ(StringAt(mem, "availVirtual"), "1.00 GB");
  EXPECT_EQ(NumberAt(mem, "totalPageFile"), 12884901888.0);
  EXPECT_EQ(NumberAt(mem, "availPageFile"), 7516192768.0);

  FakeHost().memory.ullAvailPhys = 512ull << 20;
  FakeHost().memory.ullAvailVirtual = 100ull << 20;
  FakeHost().memory.ullAvailPageFile = 1;
  cJSON* second = cJSON_CreateObject();
  ASSERT_EQ(GetCoreDeviceInfo(second), 0);
  EXPECT_EQ(StringAt(second, "mem/availPhys"), "3.00 GB");
  EXPECT_EQ(StringAt(second, "mem/availVirtual"), "1.00 GB");
  EXPECT_EQ(NumberAt(second, "mem/availPageFile"), 7516192768.0);
  EXPECT_EQ(fakes::CallCount("GlobalMemoryStatusEx"), 1);
  cJSON_Delete(second);
}

TEST_F(CoreDevice, FailingMemoryStatusGivesZeros) {
  fakes::FailOperation("GlobalMemoryStatusEx");
  ASSERT_EQ(GetCoreDeviceInfo(section), 0);
  for (const char* key : {"totalPhys", "availPhys", "totalVirtual", "availVirtual"})
    EXPECT_EQ(StringAt(section, std::string("mem/") + key), "0 B") << key;
  EXPECT_EQ(NumberAt(section, "mem/totalPageFile"), 0);
  EXPECT_EQ(NumberAt(section, "mem/availPageFile"), 0);
}

}  // namespace
