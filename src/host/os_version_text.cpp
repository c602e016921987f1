#include "host/os_version_text.h"

#include <cstdio>

#include "host/host_platform.h"
#include "query/native_version.h"
#include "query/text_helpers.h"

static_assert(sizeof(OSVERSIONINFOEXA) == 156, "OSVERSIONINFOEXA must have the size GetVersionExA is told");

namespace {

// What the name depends on, as Windows reports it.
struct OsFacts {
  DWORD platformId;
  DWORD major;
  DWORD minor;
  DWORD build;
  WORD suiteMask;
  BYTE productType;
  WORD processorArchitecture;
  bool serverR2;
};

// The name and edition of a version; null where nothing is appended.
struct OsName {
  const char* name = nullptr;
  const char* edition = nullptr;
};

// Editions are told by their own bits: Windows sets others beside them on
// ordinary systems (VER_SUITE_SINGLEUSERTS on every workstation,
// VER_SUITE_TERMINAL on every server), so a whole-mask comparison would miss.
bool Has(const OsFacts& os, WORD suite) { return (os.suiteMask & suite) != 0; }

const char* Server2003Edition(const OsFacts& os) {
  if (!os.serverR2) {
    if (Has(os, VER_SUITE_BLADE)) return "Web Edition ";
    if (Has(os, VER_SUITE_COMPUTE_SERVER)) return "Compute Cluster Edition ";
    if (Has(os, VER_SUITE_STORAGE_SERVER)) return "Storage Server ";
    // A Datacenter system may carry the Enterprise bit as well.
    if (Has(os, VER_SUITE_DATACENTER)) return "Datacenter Edition ";
    if (Has(os, VER_SUITE_ENTERPRISE)) return "Enterprise Edition ";
  } else if (Has(os, VER_SUITE_STORAGE_SERVER)) {
    return "Storage Server ";
  }
  return "Standard Edition ";
}

OsName Version5Name(const OsFacts& os) {
  switch (os.minor) {
    case 0: return {"Windows 2000 ", Has(os, VER_SUITE_ENTERPRISE) ? "Advanced Server " : "Server "};
    case 1: {
      const char* edition = Has(os, VER_SUITE_EMBEDDEDNT) ? "Embedded "
                            : Has(os, VER_SUITE_PERSONAL) ? "Home "
                                                          : "Professional ";
      return {"Windows XP ", edition};
    }
    case 2: {
      const char* name;
      if (os.productType == VER_NT_WORKSTATION && os.processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
        name = "Windows XP Professional x64 Edition ";
      else if (!os.serverR2) name = "Windows Server 2003 ";
      else name = "Windows Server 2003 R2 ";
      return {name, Server2003Edition(os)};
    }
    default: return {};
  }
}

OsName Version6Name(const OsFacts& os) {
  bool workstation = os.productType == VER_NT_WORKSTATION;
  switch (os.minor) {
    case 0: {
      if (workstation) return {"Windows Vista ", Has(os, VER_SUITE_PERSONAL) ? "Home " : nullptr};
      const char* edition = Has(os, VER_SUITE_DATACENTER)   ? "Datacenter Edition "
                            : Has(os, VER_SUITE_ENTERPRISE) ? "Enterprise "
                                                            : nullptr;
      return {"Windows Server 2008 ", edition};
    }
    case 1: return {workstation ? "Windows 7 " : "Windows Server 2008 R2 ", nullptr};
    case 2: return {workstation ? "Windows 8 " : "Windows Server 2012 ", nullptr};
    case 3: return {workstation ? "Windows 8.1 " : "Windows Server 2012 R2 ", nullptr};
    default: return {};
  }
}

// 10.0 is every Windows since 10; the builds tell them apart, as Microsoft
// lists them: Windows 11 from 22000, the servers by their first builds.
OsName Version10Name(const OsFacts& os) {
  if (os.minor != 0) return {};
  if (os.productType == VER_NT_WORKSTATION) return {os.build >= 22000 ? "Windows 11 " : "Windows 10 ", nullptr};
  if (os.build >= 26100) return {"Windows Server 2025 ", nullptr};
  if (os.build >= 20348) return {"Windows Server 2022 ", nullptr};
  if (os.build >= 17763) return {"Windows Server 2019 ", nullptr};
  return {"Windows Server 2016 ", nullptr};
}

OsName NameOf(const OsFacts& os) {
  switch (os.platformId) {
    case VER_PLATFORM_WIN32s: return {"Win32 ", nullptr};
    case VER_PLATFORM_WIN32_WINDOWS:
      if (os.major != 4) return {};
      if (os.minor == 0) return {"Windows 95 ", nullptr};
      if (os.minor == 10) return {"Windows 98 ", nullptr};
      if (os.minor == 90) return {"Windows ME ", nullptr};
      return {};
    case VER_PLATFORM_WIN32_NT:
      if (os.major <= 4) return {"Windows NT ", nullptr};
      if (os.major == 5) return Version5Name(os);
      if (os.major == 6) return Version6Name(os);
      if (os.major == 10) return Version10Name(os);
      return {};
    default: return {};
  }
}

}  // namespace

void GetOSVersionText(char* text) {
  // The machine's architecture: under WOW64 GetSystemInfo describes the x86
  // emulation, which would name XP x64 "Windows Server 2003" to a 32-bit host.
  SYSTEM_INFO system = {};
  host_platform::GetNativeSystemInfo(&system);

  OSVERSIONINFOEXA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!host_platform::GetVersionExA(&version)) {
    printf("Error %d\n", static_cast<int>(host_platform::GetLastError()));
    return;
  }

  OsFacts os = {version.dwPlatformId,
                version.dwMajorVersion,
                version.dwMinorVersion,
                version.dwBuildNumber,
                version.wSuiteMask,
                version.wProductType,
                system.wProcessorArchitecture,
                host_platform::GetSystemMetrics(SM_SERVERR2) != 0};
  // The service-pack text, at most 127 bytes whichever answer it comes from,
  // so that the name, edition and text always fit the 256-byte buffer.
  char servicePack[128] = {};
  const char* servicePackText = version.szCSDVersion;
  OSVERSIONINFOEXW native = {};
  if (ReadNativeVersion(&native)) {
    os.platformId = native.dwPlatformId;
    os.major = native.dwMajorVersion;
    os.minor = native.dwMinorVersion;
    os.build = native.dwBuildNumber;
    os.suiteMask = native.wSuiteMask;
    os.productType = native.wProductType;
    WideToAnsi(servicePack, native.szCSDVersion, sizeof servicePack);
    servicePackText = servicePack;
  }
  OsName name = NameOf(os);
  if (name.name) host_platform::lstrcatA(text, name.name);
  if (name.edition) host_platform::lstrcatA(text, name.edition);
  host_platform::lstrcatA(text, servicePackText);
}
