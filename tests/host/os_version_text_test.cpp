#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_host_platform.h"
#include "fault_injection.h"
#include "host/os_version_text.h"

namespace {

struct VersionCase {
  DWORD platform, major, minor;
  WORD suiteMask;
  BYTE productType;
  WORD architecture;
  int serverR2;
  const char* servicePack;
  const char* expected;
};

constexpr BYTE kWorkstation = VER_NT_WORKSTATION;
constexpr BYTE kServer = VER_NT_SERVER;
constexpr WORD kX86 = PROCESSOR_ARCHITECTURE_INTEL;
constexpr WORD kAmd64 = PROCESSOR_ARCHITECTURE_AMD64;

const VersionCase kVersions[] = {
    // Win32s, whatever the version.
    {0, 3, 10, 0, kWorkstation, kX86, 0, "", "Win32 "},
    // The 9x family.
    {1, 3, 95, 0, kWorkstation, kX86, 0, "", ""},
    {1, 5, 0, 0, kWorkstation, kX86, 0, "", ""},
    {1, 4, 0, 0, kWorkstation, kX86, 0, "", "Windows 95 "},
    {1, 4, 0, 0, kWorkstation, kX86, 0, " C", "Windows 95  C"},
    {1, 4, 10, 0, kWorkstation, kX86, 0, " A ", "Windows 98  A "},
    {1, 4, 90, 0, kWorkstation, kX86, 0, "", "Windows ME "},
    {1, 4, 3, 0, kWorkstation, kX86, 0, "", ""},
    // NT 4 and before.
    {2, 4, 0, 0, kWorkstation, kX86, 0, "Service Pack 6", "Windows NT Service Pack 6"},
    {2, 3, 51, 0, kServer, kX86, 0, "", "Windows NT "},
    {2, 0, 0, 0, kWorkstation, kX86, 0, "", "Windows NT "},
    // The major version is unsigned: a huge one names nothing.
    {2, 0xFFFFFFFFu, 0, 0, kWorkstation, kX86, 0, "", ""},
    // 5.0 and 5.1: any non-zero mask picks the second edition.
    {2, 5, 0, 0x0001, kServer, kX86, 0, "Service Pack 4", "Windows 2000 Advanced Server Service Pack 4"},
    {2, 5, 0, 0x8080, kServer, kX86, 0, "", "Windows 2000 Advanced Server "},
    {2, 5, 0, 0, kWorkstation, kX86, 0, "", "Windows 2000 Server "},
    {2, 5, 1, 0x0100, kWorkstation, kX86, 0, "Service Pack 3", "Windows XP Embedded Service Pack 3"},
    {2, 5, 1, 0, kWorkstation, kX86, 0, "Service Pack 2", "Windows XP Professional Service Pack 2"},
    // 5.2: the names.
    {2, 5, 2, 0, kWorkstation, kAmd64, 0, "", "Windows XP Professional x64 Edition Standard Edition "},
    {2, 5, 2, 0x0080, kWorkstation, kAmd64, 0, "", "Windows XP Professional x64 Edition Datacenter Edition "},
    {2, 5, 2, 0x2000, kWorkstation, kAmd64, 1, "", "Windows XP Professional x64 Edition Storage Server "},
    {2, 5, 2, 0, kServer, kAmd64, 0, "", "Windows Server 2003 Standard Edition "},
    {2, 5, 2, 0, kWorkstation, kX86, 0, "", "Windows Server 2003 Standard Edition "},
    {2, 5, 2, 0, kServer, kX86, 1, "Service Pack 2", "Windows Server 2003 R2 Standard Edition Service Pack 2"},
    // 5.2: the editions without R2.
    {2, 5, 2, 0x0400, kServer, kX86, 0, "", "Windows Server 2003 Web Edition "},
    {2, 5, 2, 0x4000, kServer, kX86, 0, "", "Windows Server 2003 Compute Cluster Edition "},
    {2, 5, 2, 0x2000, kServer, kX86, 0, "", "Windows Server 2003 Storage Server "},
    {2, 5, 2, 0x0080, kServer, kX86, 0, "", "Windows Server 2003 Datacenter Edition "},
    {2, 5, 2, 0x0002, kServer, kX86, 0, "Service Pack 1", "Windows Server 2003 Enterprise Edition Service Pack 1"},
    {2, 5, 2, 0x0402, kServer, kX86, 0, "", "Windows Server 2003 Standard Edition "},
    {2, 5, 2, 0x0082, kServer, kX86, 0, "", "Windows Server 2003 Standard Edition "},
    {2, 5, 2, 0x2010, kServer, kX86, 0, "", "Windows Server 2003 Standard Edition "},
    // 5.2: with R2 only the storage server has an edition of its own.
    {2, 5, 2, 0x2000, kServer, kX86, 1, "", "Windows Server 2003 R2 Storage Server "},
    {2, 5, 2, 0x0400, kServer, kX86, 1, "", "Windows Server 2003 R2 Standard Edition "},
    {2, 5, 2, 0x0080, kServer, kX86, 1, "", "Windows Server 2003 R2 Standard Edition "},
    {2, 5, 2, 0x2002, kServer, kX86, 1, "", "Windows Server 2003 R2 Standard Edition "},
    // 5.3 and beyond.
    {2, 5, 3, 0, kWorkstation, kX86, 0, "Service Pack 9", "Service Pack 9"},
    {2, 5, 7, 0, kServer, kX86, 0, "", ""},
    // 6.0.
    {2, 6, 0, 0x0200, kWorkstation, kX86, 0, "", "Windows Vista Home "},
    {2, 6, 0, 0, kWorkstation, kX86, 0, "Service Pack 2", "Windows Vista Service Pack 2"},
    {2, 6, 0, 0x0100, kWorkstation, kX86, 0, "Service Pack 2", "Windows Vista Service Pack 2"},
    {2, 6, 0, 0x0300, kWorkstation, kX86, 0, "", "Windows Vista "},
    {2, 6, 0, 0x0080, kServer, kX86, 0, "", "Windows Server 2008 Datacenter Edition "},
    {2, 6, 0, 0x0002, kServer, kX86, 0, "", "Windows Server 2008 Enterprise "},
    {2, 6, 0, 0x0082, kServer, kX86, 0, "", "Windows Server 2008 "},
    {2, 6, 0, 0x0200, 2, kX86, 0, "Service Pack 1", "Windows Server 2008 Service Pack 1"},
    // 6.1.
    {2, 6, 1, 0, kWorkstation, kX86, 0, "", "Windows 7 "},
    {2, 6, 1, 0x0100, kWorkstation, kX86, 0, "Service Pack 1", "Windows 7 Service Pack 1"},
    {2, 6, 1, 0x0100, kServer, kX86, 0, "Service Pack 1", "Windows Server 2008 R2 Service Pack 1"},
    {2, 6, 1, 0, 2, kX86, 0, "", "Windows Server 2008 R2 "},
    // Versions the table does not name give only the service-pack text.
    {2, 6, 2, 0, kWorkstation, kX86, 0, "", ""},
    {2, 6, 3, 0x0100, kServer, kX86, 0, "", ""},
    {2, 7, 0, 0, kWorkstation, kX86, 0, "", ""},
    {2, 10, 0, 0, kWorkstation, kX86, 0, "", ""},
    {3, 6, 1, 0, kWorkstation, kX86, 0, "", ""},
    {4, 5, 1, 0, kWorkstation, kX86, 0, "CE", "CE"},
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

TEST_F(OsVersionText, EveryRowAndEdition) {
  for (const VersionCase& c : kVersions) {
    ResetFakeHost();
    OSVERSIONINFOEXA& v = FakeHost().version;
    v.dwPlatformId = c.platform;
    v.dwMajorVersion = c.major;
    v.dwMinorVersion = c.minor;
    v.wSuiteMask = c.suiteMask;
    v.wProductType = c.productType;
    strcpy(v.szCSDVersion, c.servicePack);
    FakeHost().system.wProcessorArchitecture = c.architecture;
    FakeHost().serverR2 = c.serverR2;
    EXPECT_EQ(VersionText(), c.expected) << "platform " << c.platform << " version " << c.major << "." << c.minor
                                         << " mask 0x" << std::hex << c.suiteMask << " product "
                                         << int(c.productType) << " arch " << c.architecture << " R2 " << c.serverR2;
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
  EXPECT_EQ(VersionText(), "Windows XP Professional x64 Edition Compute Cluster Edition " + std::string(127, 'x'));
}

TEST_F(OsVersionText, FailingVersionQueryPrintsTheErrorAndAppendsNothing) {
  fakes::FailOperation("GetVersionExA");
  FakeHost().failureError = 1150;
  testing::internal::CaptureStdout();
  std::string text = VersionText("kept");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error 1150\n");
  EXPECT_EQ(text, "kept");
}

}  // namespace
