#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_host_platform.h"
#include "fake_query_platform.h"
#include "fault_injection.h"
#include "host/os_version_text.h"

namespace {

struct VersionCase {
  DWORD platform, major, minor, build;
  WORD suiteMask;
  BYTE productType;
  WORD architecture;
  int serverR2;
  const char* servicePack;
  const char* expected;
};

constexpr BYTE kWorkstation = VER_NT_WORKSTATION;
constexpr BYTE kServer = VER_NT_SERVER;
constexpr BYTE kDomainController = VER_NT_DOMAIN_CONTROLLER;
constexpr WORD kX86 = PROCESSOR_ARCHITECTURE_INTEL;
constexpr WORD kAmd64 = PROCESSOR_ARCHITECTURE_AMD64;
// The bits Windows sets on ordinary systems beside the edition's own:
// VER_SUITE_SINGLEUSERTS on a workstation, VER_SUITE_TERMINAL on a server.
constexpr WORD kWs = VER_SUITE_SINGLEUSERTS;
constexpr WORD kTs = VER_SUITE_TERMINAL;

const VersionCase kVersions[] = {
    // Win32s, whatever the version.
    {0, 3, 10, 0, 0, kWorkstation, kX86, 0, "", "Win32 "},
    // The 9x family.
    {1, 3, 95, 0, 0, kWorkstation, kX86, 0, "", ""},
    {1, 5, 0, 0, 0, kWorkstation, kX86, 0, "", ""},
    {1, 4, 0, 950, 0, kWorkstation, kX86, 0, "", "Windows 95 "},
    {1, 4, 0, 1111, 0, kWorkstation, kX86, 0, " C", "Windows 95  C"},
    {1, 4, 10, 2222, 0, kWorkstation, kX86, 0, " A ", "Windows 98  A "},
    {1, 4, 90, 3000, 0, kWorkstation, kX86, 0, "", "Windows ME "},
    {1, 4, 3, 0, 0, kWorkstation, kX86, 0, "", ""},
    // NT 4 and before.
    {2, 4, 0, 1381, 0, kWorkstation, kX86, 0, "Service Pack 6", "Windows NT Service Pack 6"},
    {2, 3, 51, 1057, kTs, kServer, kX86, 0, "", "Windows NT "},
    {2, 0, 0, 0, 0, kWorkstation, kX86, 0, "", "Windows NT "},
    // The major version is unsigned: a huge one names nothing.
    {2, 0xFFFFFFFFu, 0, 0, 0, kWorkstation, kX86, 0, "", ""},
    // 5.0: the Enterprise bit is the Advanced Server; Terminal Services alone is not.
    {2, 5, 0, 2195, kTs | VER_SUITE_ENTERPRISE, kServer, kX86, 0, "Service Pack 4",
     "Windows 2000 Advanced Server Service Pack 4"},
    {2, 5, 0, 2195, VER_SUITE_ENTERPRISE, kServer, kX86, 0, "", "Windows 2000 Advanced Server "},
    {2, 5, 0, 2195, kTs, kServer, kX86, 0, "", "Windows 2000 Server "},
    {2, 5, 0, 2195, 0, kWorkstation, kX86, 0, "", "Windows 2000 Server "},
    // 5.1: Professional as Windows sets it (0x100), Home and Embedded by their bits.
    {2, 5, 1, 2600, kWs, kWorkstation, kX86, 0, "Service Pack 3", "Windows XP Professional Service Pack 3"},
    {2, 5, 1, 2600, 0, kWorkstation, kX86, 0, "Service Pack 2", "Windows XP Professional Service Pack 2"},
    {2, 5, 1, 2600, kWs | VER_SUITE_PERSONAL, kWorkstation, kX86, 0, "Service Pack 3",
     "Windows XP Home Service Pack 3"},
    {2, 5, 1, 2600, kWs | VER_SUITE_EMBEDDEDNT, kWorkstation, kX86, 0, "Service Pack 3",
     "Windows XP Embedded Service Pack 3"},
    {2, 5, 1, 2600, VER_SUITE_EMBEDDEDNT, kWorkstation, kX86, 0, "", "Windows XP Embedded "},
    // 5.2: the names.
    {2, 5, 2, 3790, kWs, kWorkstation, kAmd64, 0, "Service Pack 2",
     "Windows XP Professional x64 Edition Standard Edition Service Pack 2"},
    {2, 5, 2, 3790, VER_SUITE_DATACENTER, kWorkstation, kAmd64, 0, "",
     "Windows XP Professional x64 Edition Datacenter Edition "},
    {2, 5, 2, 3790, VER_SUITE_STORAGE_SERVER, kWorkstation, kAmd64, 1, "",
     "Windows XP Professional x64 Edition Storage Server "},
    {2, 5, 2, 3790, kTs, kServer, kAmd64, 0, "", "Windows Server 2003 Standard Edition "},
    {2, 5, 2, 3790, 0, kWorkstation, kX86, 0, "", "Windows Server 2003 Standard Edition "},
    {2, 5, 2, 3790, kTs, kServer, kX86, 1, "Service Pack 2", "Windows Server 2003 R2 Standard Edition Service Pack 2"},
    // 5.2: the editions without R2, each by its bit among those a server sets.
    {2, 5, 2, 3790, kTs | VER_SUITE_BLADE, kServer, kX86, 0, "", "Windows Server 2003 Web Edition "},
    {2, 5, 2, 3790, kTs | VER_SUITE_COMPUTE_SERVER, kServer, kX86, 0, "",
     "Windows Server 2003 Compute Cluster Edition "},
    {2, 5, 2, 3790, kTs | VER_SUITE_STORAGE_SERVER, kServer, kX86, 0, "", "Windows Server 2003 Storage Server "},
    {2, 5, 2, 3790, kTs | VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE, kServer, kX86, 0, "",
     "Windows Server 2003 Datacenter Edition "},
    {2, 5, 2, 3790, kTs | VER_SUITE_ENTERPRISE, kServer, kX86, 0, "Service Pack 1",
     "Windows Server 2003 Enterprise Edition Service Pack 1"},
    {2, 5, 2, 3790, VER_SUITE_ENTERPRISE, kServer, kX86, 0, "", "Windows Server 2003 Enterprise Edition "},
    {2, 5, 2, 3790, kTs | VER_SUITE_SMALLBUSINESS, kServer, kX86, 0, "", "Windows Server 2003 Standard Edition "},
    // 5.2: with R2 only the storage server has an edition of its own.
    {2, 5, 2, 3790, kTs | VER_SUITE_STORAGE_SERVER, kServer, kX86, 1, "", "Windows Server 2003 R2 Storage Server "},
    {2, 5, 2, 3790, kTs | VER_SUITE_BLADE, kServer, kX86, 1, "", "Windows Server 2003 R2 Standard Edition "},
    {2, 5, 2, 3790, kTs | VER_SUITE_DATACENTER, kServer, kX86, 1, "", "Windows Server 2003 R2 Standard Edition "},
    {2, 5, 2, 3790, kTs | VER_SUITE_ENTERPRISE, kServer, kX86, 1, "", "Windows Server 2003 R2 Standard Edition "},
    // 5.3 and beyond.
    {2, 5, 3, 0, 0, kWorkstation, kX86, 0, "Service Pack 9", "Service Pack 9"},
    {2, 5, 7, 0, 0, kServer, kX86, 0, "", ""},
    // 6.0.
    {2, 6, 0, 6002, kWs | VER_SUITE_PERSONAL, kWorkstation, kX86, 0, "Service Pack 2",
     "Windows Vista Home Service Pack 2"},
    {2, 6, 0, 6002, VER_SUITE_PERSONAL, kWorkstation, kX86, 0, "", "Windows Vista Home "},
    {2, 6, 0, 6002, 0, kWorkstation, kX86, 0, "Service Pack 2", "Windows Vista Service Pack 2"},
    {2, 6, 0, 6002, kWs, kWorkstation, kX86, 0, "Service Pack 2", "Windows Vista Service Pack 2"},
    {2, 6, 0, 6002, kTs | VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE, kServer, kX86, 0, "",
     "Windows Server 2008 Datacenter Edition "},
    {2, 6, 0, 6002, kTs | VER_SUITE_ENTERPRISE, kServer, kX86, 0, "", "Windows Server 2008 Enterprise "},
    {2, 6, 0, 6002, kTs, kServer, kX86, 0, "", "Windows Server 2008 "},
    {2, 6, 0, 6001, kTs | VER_SUITE_PERSONAL, kDomainController, kX86, 0, "Service Pack 1",
     "Windows Server 2008 Service Pack 1"},
    // 6.1.
    {2, 6, 1, 7600, 0, kWorkstation, kX86, 0, "", "Windows 7 "},
    {2, 6, 1, 7601, kWs, kWorkstation, kX86, 0, "Service Pack 1", "Windows 7 Service Pack 1"},
    {2, 6, 1, 7601, kTs, kServer, kX86, 0, "Service Pack 1", "Windows Server 2008 R2 Service Pack 1"},
    {2, 6, 1, 7601, 0, kDomainController, kX86, 0, "", "Windows Server 2008 R2 "},
    // 6.2 and 6.3.
    {2, 6, 2, 9200, kWs, kWorkstation, kX86, 0, "", "Windows 8 "},
    {2, 6, 2, 9200, kTs, kServer, kAmd64, 0, "", "Windows Server 2012 "},
    {2, 6, 3, 9600, kWs, kWorkstation, kX86, 0, "", "Windows 8.1 "},
    {2, 6, 3, 9600, kTs, kServer, kX86, 0, "", "Windows Server 2012 R2 "},
    {2, 6, 3, 9600, kTs, kDomainController, kX86, 0, "", "Windows Server 2012 R2 "},
    // 10.0, by build: Windows 11 from 22000, the servers from their first builds.
    {2, 10, 0, 10240, kWs, kWorkstation, kX86, 0, "", "Windows 10 "},
    {2, 10, 0, 19045, kWs, kWorkstation, kAmd64, 0, "", "Windows 10 "},
    {2, 10, 0, 21999, kWs, kWorkstation, kX86, 0, "", "Windows 10 "},
    {2, 10, 0, 22000, kWs, kWorkstation, kX86, 0, "", "Windows 11 "},
    {2, 10, 0, 26100, kWs, kWorkstation, kAmd64, 0, "", "Windows 11 "},
    {2, 10, 0, 14393, kTs, kServer, kAmd64, 0, "", "Windows Server 2016 "},
    {2, 10, 0, 17762, kTs, kServer, kAmd64, 0, "", "Windows Server 2016 "},
    {2, 10, 0, 17763, kTs, kServer, kAmd64, 0, "", "Windows Server 2019 "},
    {2, 10, 0, 20347, kTs, kDomainController, kAmd64, 0, "", "Windows Server 2019 "},
    {2, 10, 0, 20348, kTs, kServer, kAmd64, 0, "", "Windows Server 2022 "},
    {2, 10, 0, 26099, kTs, kServer, kAmd64, 0, "", "Windows Server 2022 "},
    {2, 10, 0, 26100, kTs, kServer, kAmd64, 0, "", "Windows Server 2025 "},
    // Versions the table does not name give only the service-pack text.
    {2, 6, 4, 9841, 0, kWorkstation, kX86, 0, "", ""},
    {2, 7, 0, 0, 0, kWorkstation, kX86, 0, "", ""},
    {2, 10, 1, 30000, kWs, kWorkstation, kX86, 0, "", ""},
    {2, 11, 0, 30000, kWs, kWorkstation, kX86, 0, "", ""},
    {3, 6, 1, 0, 0, kWorkstation, kX86, 0, "", ""},
    {4, 5, 1, 0, 0, kWorkstation, kX86, 0, "CE", "CE"},
};

std::string VersionText(const char* before = "") {
  char text[256] = {};
  strcpy(text, before);
  GetOSVersionText(text);
  return text;
}

class OsVersionText : public ::testing::Test {
 protected:
  void SetUp() override { ResetFakeHost(); }
};

// Each row named from either answer: RtlGetVersion's, and GetVersionExA's
// where ntdll has no RtlGetVersion.
TEST_F(OsVersionText, EveryRowAndEdition) {
  for (bool native : {true, false}) {
    for (const VersionCase& c : kVersions) {
      ResetFakeHost();
      FakeNtdll().hasRtlGetVersion = native;
      OSVERSIONINFOEXA& v = FakeHost().version;
      v.dwPlatformId = c.platform;
      v.dwMajorVersion = c.major;
      v.dwMinorVersion = c.minor;
      v.dwBuildNumber = c.build;
      v.wSuiteMask = c.suiteMask;
      v.wProductType = c.productType;
      strcpy(v.szCSDVersion, c.servicePack);
      FakeHost().system.wProcessorArchitecture = c.architecture;
      FakeHost().serverR2 = c.serverR2;
      SetFakeNativeVersionAsTold();
      EXPECT_EQ(VersionText(), c.expected)
          << (native ? "RtlGetVersion" : "GetVersionExA") << ": platform " << c.platform << " version " << c.major
          << "." << c.minor << "." << c.build << " mask 0x" << std::hex << c.suiteMask << " product "
          << int(c.productType) << " arch " << c.architecture << " R2 " << c.serverR2;
    }
  }
}

// GetVersionExA answers 6.2 to a host without a Windows 8.1/10 manifest, and
// the shimmed version under a compatibility mode; RtlGetVersion the truth.
TEST_F(OsVersionText, NamesTheVersionNtdllAnswersNotTheOneTheHostIsTold) {
  struct Case {
    const char* what;
    DWORD toldMajor, toldMinor, toldBuild;
    const char* toldServicePack;
    DWORD major, minor, build;
    WORD suiteMask;
    BYTE productType;
    const wchar_t* servicePack;
    const char* expected;
  } cases[] = {
      {"Windows 10 told 6.2", 6, 2, 9200, "", 10, 0, 19045, kWs, kWorkstation, L"", "Windows 10 "},
      {"Windows 11 told 6.2", 6, 2, 9200, "", 10, 0, 22631, kWs, kWorkstation, L"", "Windows 11 "},
      {"Windows 8.1 told 6.2", 6, 2, 9200, "", 6, 3, 9600, kWs, kWorkstation, L"", "Windows 8.1 "},
      {"Server 2022 told 6.2", 6, 2, 9200, "", 10, 0, 20348, kTs, kServer, L"", "Windows Server 2022 "},
      {"Windows 10 in XP compatibility mode", 5, 1, 2600, "Service Pack 3", 10, 0, 19045, kWs, kWorkstation, L"",
       "Windows 10 "},
      {"Windows 7 in Vista compatibility mode", 6, 0, 6002, "Service Pack 2", 6, 1, 7601, kWs, kWorkstation,
       L"Service Pack 1", "Windows 7 Service Pack 1"},
  };
  for (const Case& c : cases) {
    ResetFakeHost();
    OSVERSIONINFOEXA& told = FakeHost().version;
    told.dwMajorVersion = c.toldMajor;
    told.dwMinorVersion = c.toldMinor;
    told.dwBuildNumber = c.toldBuild;
    told.wSuiteMask = kWs;
    strcpy(told.szCSDVersion, c.toldServicePack);
    SetFakeNativeVersion(c.major, c.minor, c.build, c.suiteMask, c.productType, c.servicePack);
    EXPECT_EQ(VersionText(), c.expected) << c.what;
    EXPECT_EQ(FakeNtdll().versionInfoSizeSeen, sizeof(OSVERSIONINFOEXW)) << c.what;
    // ntdll by the system folder's full path, and given back.
    EXPECT_EQ(FakeNtdll().librariesLoaded, std::vector<std::string>{"C:\\windows\\system32\\ntdll.dll"}) << c.what;
    EXPECT_EQ(fakes::OutstandingSummary(), "") << c.what;
  }
}

// Where ntdll cannot be asked, GetVersionExA's answer is named as before.
TEST_F(OsVersionText, WithoutRtlGetVersionTheHostsAnswerIsNamed) {
  struct Case {
    const char* what;
    const char* failing;
    bool hasRtlGetVersion;
    std::string systemDirectory;
  } cases[] = {
      {"no system folder", "GetSystemDirectoryW", true, "C:\\windows\\system32"},
      {"a system folder too long for a path", "", true, "C:\\" + std::string(250, 'd')},
      {"ntdll does not load", "LoadLibraryW", true, "C:\\windows\\system32"},
      {"no RtlGetVersion", "", false, "C:\\windows\\system32"},
      {"RtlGetVersion fails", "RtlGetVersion", true, "C:\\windows\\system32"},
  };
  for (const Case& c : cases) {
    ResetFakeHost();
    SetFakeNativeVersion(10, 0, 19045, kWs, kWorkstation);
    FakeNtdll().hasRtlGetVersion = c.hasRtlGetVersion;
    FakeNtdll().systemDirectory = c.systemDirectory;
    if (*c.failing) fakes::FailOperation(c.failing);
    EXPECT_EQ(VersionText(), "Windows 7 Service Pack 1") << c.what;
    EXPECT_EQ(fakes::OutstandingSummary(), "") << c.what;
    // Never a bare name, nor a path cut short.
    for (const std::string& path : FakeNtdll().librariesLoaded)
      EXPECT_EQ(path, c.systemDirectory + "\\ntdll.dll") << c.what;
  }
  // A system folder ending in a backslash gets no second one.
  ResetFakeHost();
  FakeNtdll().systemDirectory = "C:\\";
  SetFakeNativeVersion(10, 0, 19045, kWs, kWorkstation);
  EXPECT_EQ(VersionText(), "Windows 10 ");
  EXPECT_EQ(FakeNtdll().librariesLoaded, std::vector<std::string>{"C:\\ntdll.dll"});
}

// A 32-bit process on Windows XP Professional x64 Edition is told x86 by
// GetSystemInfo (WOW64 describes its emulation); the machine is named by
// the architecture it runs, which GetNativeSystemInfo tells.
TEST_F(OsVersionText, XpX64IsNamedByTheMachinesArchitectureUnderWow64) {
  struct Case {
    const char* what;
    WORD told, native;
    BYTE productType;
    const char* expected;
  } cases[] = {
      {"32-bit host on XP x64", kX86, kAmd64, kWorkstation,
       "Windows XP Professional x64 Edition Standard Edition Service Pack 2"},
      {"64-bit host on XP x64", kAmd64, kAmd64, kWorkstation,
       "Windows XP Professional x64 Edition Standard Edition Service Pack 2"},
      {"32-bit host on Server 2003 x64", kX86, kAmd64, kServer, "Windows Server 2003 Standard Edition Service Pack 2"},
  };
  for (const Case& c : cases) {
    ResetFakeHost();
    SetFakeNativeVersion(5, 2, 3790, kTs, c.productType, L"Service Pack 2");
    FakeHost().system.wProcessorArchitecture = c.told;
    FakeHost().hasNativeSystem = true;
    FakeHost().nativeSystem = FakeHost().system;
    FakeHost().nativeSystem.wProcessorArchitecture = c.native;
    EXPECT_EQ(VersionText(), c.expected) << c.what;
  }
}

TEST_F(OsVersionText, AppendsToWhatTheBufferHoldsAndAsksWithTheExtendedSize) {
  EXPECT_EQ(VersionText("OS: "), "OS: Windows 7 Service Pack 1");
  EXPECT_EQ(FakeHost().versionInfoSizeSeen, 156u);
}

TEST_F(OsVersionText, LongestTextFitsTheBuffer) {
  OSVERSIONINFOEXA& v = FakeHost().version;
  v.dwMajorVersion = 5;
  v.dwMinorVersion = 2;
  v.wSuiteMask = 0x4000;
  v.wProductType = VER_NT_WORKSTATION;
  memset(v.szCSDVersion, 'x', 127);
  v.szCSDVersion[127] = '\0';
  FakeHost().system.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  SetFakeNativeVersionAsTold();
  EXPECT_EQ(VersionText(), "Windows XP Professional x64 Edition Compute Cluster Edition " + std::string(127, 'x'));
  // RtlGetVersion's text is UTF-16: its ANSI form is cut at a character
  // boundary to the same 127 bytes.
  ResetFakeHost();
  FakeHost().system.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  std::wstring longText(127, L'y');
  SetFakeNativeVersion(5, 2, 3790, VER_SUITE_COMPUTE_SERVER, VER_NT_WORKSTATION, longText.c_str());
  EXPECT_EQ(VersionText(), "Windows XP Professional x64 Edition Compute Cluster Edition " + std::string(127, 'y'));
}

TEST_F(OsVersionText, FailingVersionQueryPrintsTheErrorAndAppendsNothing) {
  fakes::FailOperation("GetVersionExA");
  SetFakeNativeVersion(10, 0, 19045, kWs, kWorkstation);
  FakeHost().failureError = 1150;
  testing::internal::CaptureStdout();
  std::string text = VersionText("kept");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error 1150\n");
  EXPECT_EQ(text, "kept");
  // Kept as it was: the failure ends the naming before ntdll is asked.
  EXPECT_EQ(fakes::CallCount("RtlGetVersion"), 0);
}

}  // namespace
