#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_host_platform.h"
#include "fault_injection.h"
#include "host/system_info.h"

namespace {

class HostFacts : public ::testing::Test {
 protected:
  void SetUp() override { ResetFakeHost(); }
};

TEST_F(HostFacts, ProcessorTypeTexts) {
  struct Case {
    DWORD type;
    WORD revision;
    const char* expected;
  } cases[] = {
      {PROCESSOR_INTEL_386, 0x0102, "Intel 386"},
      {PROCESSOR_INTEL_486, 0x0102, "Intel 486"},
      {PROCESSOR_INTEL_PENTIUM, 0x3A09, "Pentium, Cpu Model 58, Stepping 9"},
      {PROCESSOR_INTEL_PENTIUM, 0xFF00, "Pentium, Cpu Model 255, Stepping 0"},
      {PROCESSOR_AMD_X8664, 0x3A09, ""},
      {PROCESSOR_INTEL_IA64, 0x3A09, ""},
      {0, 0, ""},
  };
  for (const Case& c : cases) {
    FakeHost().system.dwProcessorType = c.type;
    FakeHost().system.wProcessorRevision = c.revision;
    int32_t pageSize = -1, processors = -1;
    char type[64] = {}, arch[64] = {};
    GetProcessorInfo(&pageSize, &processors, type, arch);
    EXPECT_STREQ(type, c.expected) << c.type;
    EXPECT_EQ(pageSize, 4096);
    EXPECT_EQ(processors, 4);
  }
}

TEST_F(HostFacts, ProcessorArchitectureTexts) {
  struct Case {
    WORD architecture;
    WORD level;
    const char* expected;
  } cases[] = {
      {PROCESSOR_ARCHITECTURE_INTEL, 6, "Intel x86, CPU vendor is 6"},
      {PROCESSOR_ARCHITECTURE_INTEL, 23, "Intel x86, CPU vendor is 23"},
      {PROCESSOR_ARCHITECTURE_IA64, 6, "Intel Itanium-based, 64 bits"},
      {PROCESSOR_ARCHITECTURE_AMD64, 6, "AMD, 64 bits"},
      {PROCESSOR_ARCHITECTURE_UNKNOWN, 6, "UNKNOWN"},
      {PROCESSOR_ARCHITECTURE_ARM, 6, ""},
      {12, 6, ""},
      {1, 6, ""},
  };
  for (const Case& c : cases) {
    FakeHost().system.wProcessorArchitecture = c.architecture;
    FakeHost().system.wProcessorLevel = c.level;
    int32_t pageSize, processors;
    char type[64] = {}, arch[64] = {};
    GetProcessorInfo(&pageSize, &processors, type, arch);
    EXPECT_STREQ(arch, c.expected) << c.architecture;
  }
}

TEST_F(HostFacts, VendorIsEbxEdxEcx) {
  SetFakeCpuVendor("AuthenticAMD");
  char vendor[64];
  memset(vendor, '#', sizeof vendor);
  GetCPUVendor(vendor);
  EXPECT_STREQ(vendor, "AuthenticAMD");
}

TEST_F(HostFacts, BrandKeepsLeadingBlanksAndIsTerminatedAt48) {
  const std::string brand = "       Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz";
  ASSERT_EQ(brand.size(), 48u);
  SetFakeCpuBrand(brand);
  char text[64];
  memset(text, '#', sizeof text);
  GetCPUBrand(text);
  EXPECT_EQ(std::string(text), brand);
}

TEST_F(HostFacts, BrandBelowLeaf80000004IsEmpty) {
  SetFakeCpuBrand("AMD Ryzen 7 5800X 8-Core Processor             ");
  for (unsigned highest : {0x80000003u, 0x80000000u, 0u, 0x7FFFFFFFu}) {
    FakeHost().cpuid[0x80000000u] = {highest, 0, 0, 0};
    FakeHost().cpuidLeavesRead.clear();
    char text[64] = {};
    GetCPUBrand(text);
    EXPECT_STREQ(text, "") << std::hex << highest;
    EXPECT_EQ(FakeHost().cpuidLeavesRead, std::vector<unsigned>{0x80000000u});
  }
}

// 0x80000004 is the last leaf the brand needs: a processor whose highest
// extended leaf is exactly that one has the brand, one below has none.
TEST_F(HostFacts, BrandFromAHighestExtendedLeafOfExactly80000004) {
  const std::string brand = "Intel(R) Pentium(R) 4 CPU 3.00GHz               ";
  ASSERT_EQ(brand.size(), 48u);
  SetFakeCpuBrand(brand);
  FakeHost().cpuid[0x80000000u] = {0x80000004u, 0, 0, 0};
  char text[64];
  memset(text, '#', sizeof text);
  GetCPUBrand(text);
  EXPECT_EQ(std::string(text), brand);
  EXPECT_EQ(FakeHost().cpuidLeavesRead, (std::vector<unsigned>{0x80000000u, 0x80000002u, 0x80000003u, 0x80000004u}));

  FakeHost().cpuid[0x80000000u] = {0x80000003u, 0, 0, 0};
  memset(text, '#', sizeof text);
  text[63] = '\0';
  GetCPUBrand(text);
  EXPECT_EQ(std::string(text), std::string(63, '#'));  // untouched: the record's cleared buffer stays empty
}

#if defined(_WIN64)
// A 64-bit process runs only on 64-bit Windows: whatever the WOW64 test would
// answer (FALSE in a 64-bit process), nothing is loaded or asked.
TEST_F(HostFacts, SixtyFourBitProcessIsOnSixtyFourBitWindowsWithoutAsking) {
  for (const char* failing : {"", "GetSystemDirectoryW", "LoadLibraryW", "GetProcAddress", "IsWow64Process"}) {
    ResetFakeHost();
    if (*failing) fakes::FailOperation(failing);
    FakeHost().wow64 = FALSE;
    EXPECT_TRUE(Is64BitOS()) << failing;
    EXPECT_EQ(FakeHost().librariesLoadedByPath, std::vector<std::string>{}) << failing;
    EXPECT_EQ(fakes::OutstandingSummary(), "") << failing;
  }
}
#else
TEST_F(HostFacts, Kernel32ByTheSystemFoldersFullPath) {
  FakeHost().wow64 = TRUE;
  EXPECT_TRUE(Is64BitOS());
  EXPECT_EQ(FakeHost().librariesLoadedByPath, std::vector<std::string>{"C:\\windows\\system32\\kernel32.dll"});
  EXPECT_EQ(fakes::OutstandingSummary(), "");
}

// Without the system folder's kernel32 the WOW64 test goes unasked (32-bit),
// and kernel32 is never asked for by a bare name.
TEST_F(HostFacts, WithoutTheSystemFoldersKernel32NothingIsLoadedByName) {
  const struct {
    const char* what;
    const char* failing;
    std::string systemDirectory;
    std::vector<std::string> loaded;
  } cases[] = {
      {"no system folder", "GetSystemDirectoryW", "C:\\windows\\system32", {}},
      {"a system folder too long for a path", nullptr, "C:\\" + std::string(250, 'd'), {}},
      {"kernel32 does not load", "LoadLibraryW", "C:\\windows\\system32", {"C:\\windows\\system32\\kernel32.dll"}},
      {"a root folder gets no second backslash", nullptr, "C:\\", {"C:\\kernel32.dll"}},
  };
  for (const auto& c : cases) {
    ResetFakeHost();
    if (c.failing) fakes::FailOperation(c.failing);
    FakeHost().systemDirectory = c.systemDirectory;
    FakeHost().wow64 = TRUE;
    EXPECT_EQ(Is64BitOS(), c.failing == nullptr && c.loaded.size() == 1) << c.what;
    EXPECT_EQ(FakeHost().librariesLoadedByPath, c.loaded) << c.what;
    EXPECT_EQ(fakes::OutstandingSummary(), "") << c.what;
  }
}
#endif

TEST_F(HostFacts, FillGathersEveryFact) {
  SetFakeCpuVendor("GenuineIntel");
  SetFakeCpuBrand("Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz        ");
  FakeHost().wow64 = TRUE;
  SystemInfo info;
  FillSystemInfo(&info);
  EXPECT_STREQ(info.computerName, "TESTBOX");
  EXPECT_STREQ(info.userName, "tester");
  EXPECT_STREQ(info.sysDir, "C:\\windows\\system32");
  EXPECT_STREQ(info.winDir, "C:\\windows");
  EXPECT_STREQ(info.osVersion, "Windows 7 Service Pack 1");
  EXPECT_TRUE(info.is64BitOS);
  EXPECT_STREQ(info.cpuVendor, "GenuineIntel");
  EXPECT_STREQ(info.cpuBrand, "Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz        ");
  EXPECT_STREQ(info.cpuType, "Pentium, Cpu Model 58, Stepping 9");
  EXPECT_STREQ(info.cpuArch, "Intel x86, CPU vendor is 6");
  EXPECT_EQ(info.pageSize, 4096);
  EXPECT_EQ(info.numberOfProcessors, 4);
  EXPECT_EQ(info.totalPhys, 8ull << 30);
  EXPECT_EQ(info.availPhys, 3ull << 30);
  EXPECT_EQ(info.totalPageFile, 10ull << 30);
  EXPECT_EQ(info.availPageFile, 5ull << 30);
  EXPECT_EQ(info.totalVirtual, 2ull << 30);
  EXPECT_EQ(info.availVirtual, 1ull << 30);
  EXPECT_EQ(fakes::OutstandingSummary(), "");
}

TEST_F(HostFacts, FailingQueriesLeaveTheirFieldsCleared) {
  for (const char* op : {"GetComputerNameA", "GetUserNameA", "GetSystemDirectoryA", "GetWindowsDirectoryA",
                         "GetVersionExA", "GlobalMemoryStatusEx", "cpuid"})
    fakes::FailOperation(op);
  FakeHost().wow64 = TRUE;
  testing::internal::CaptureStdout();
  SystemInfo info;
  FillSystemInfo(&info);
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(info.computerName, "");
  EXPECT_STREQ(info.userName, "");
  EXPECT_STREQ(info.sysDir, "");
  EXPECT_STREQ(info.winDir, "");
  EXPECT_STREQ(info.osVersion, "");
  EXPECT_STREQ(info.cpuBrand, "");
  EXPECT_EQ(info.totalPhys, 0u);
  EXPECT_EQ(info.availPhys, 0u);
  EXPECT_EQ(info.totalPageFile, 0u);
  EXPECT_EQ(info.availPageFile, 0u);
  EXPECT_EQ(info.totalVirtual, 0u);
  EXPECT_EQ(info.availVirtual, 0u);
  // The WOW64 test still runs, by the bare module name.
  EXPECT_TRUE(info.is64BitOS);
}

// The names are asked for with 255, the directories with their 256 bytes.
TEST_F(HostFacts, TextsLongerThanTheirBufferStayEmpty) {
  FakeHost().computerName = std::string(255, 'N');
  FakeHost().userName = std::string(255, 'U');
  FakeHost().systemDirectory = std::string(256, 'S');
  FakeHost().windowsDirectory = std::string(256, 'W');
  SystemInfo info;
  FillSystemInfo(&info);
  EXPECT_STREQ(info.computerName, "");
  EXPECT_STREQ(info.userName, "");
  EXPECT_STREQ(info.sysDir, "");
  EXPECT_STREQ(info.winDir, "");
  FakeHost().computerName = std::string(254, 'N');
  FakeHost().userName = std::string(254, 'U');
  FakeHost().systemDirectory = std::string(255, 'S');
  FakeHost().windowsDirectory = std::string(255, 'W');
  SystemInfo fits;
  FillSystemInfo(&fits);
  EXPECT_EQ(std::string(fits.computerName), std::string(254, 'N'));
  EXPECT_EQ(std::string(fits.userName), std::string(254, 'U'));
  EXPECT_EQ(std::string(fits.sysDir), std::string(255, 'S'));
  EXPECT_EQ(std::string(fits.winDir), std::string(255, 'W'));
}

TEST_F(HostFacts, RecordIsCreatedAndFilledOnce) {
  ASSERT_EQ(SharedSystemInfo, nullptr);
  SystemInfo* first = EnsureSystemInfo();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SharedSystemInfo, first);
  FakeHost().computerName = "RENAMED";
  EXPECT_EQ(EnsureSystemInfo(), first);
  EXPECT_STREQ(first->computerName, "TESTBOX");
  EXPECT_EQ(fakes::CallCount("GetComputerNameA"), 1);
  EXPECT_EQ(fakes::CallCount("GlobalMemoryStatusEx"), 1);
}

// The unload gives the record back; a library loaded again reads the machine anew.
TEST_F(HostFacts, ReleasedRecordIsMadeAndFilledAgainByTheNextReader) {
  ASSERT_NE(EnsureSystemInfo(), nullptr);
  ReleaseSystemInfo();
  EXPECT_EQ(SharedSystemInfo, nullptr);
  ReleaseSystemInfo();
  EXPECT_EQ(SharedSystemInfo, nullptr);
  FakeHost().computerName = "RENAMED";
  SystemInfo* again = EnsureSystemInfo();
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->computerName, "RENAMED");
  EXPECT_EQ(fakes::CallCount("GetComputerNameA"), 2);
}

}  // namespace
