#include "host/os_version_text.h"

#include <cstdio>

#include "host/host_platform.h"

static_assert(sizeof(OSVERSIONINFOEXA) == 156, "OSVERSIONINFOEXA must have the size GetVersionExA is told");

namespace {

// What the name depends on, as Windows reports it to this process.
struct OsFacts {
  DWORD platformId;
  DWORD major;
  DWORD minor;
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

const char* Server2003Edition(const OsFacts& os) {
  // Whole-mask comparisons: a mask of several bits matches none of them.
  if (!os.serverR2) {
    if (os.suiteMask == 0x0400) return "Web Edition ";
    if (os.suiteMask == 0x4000) return "Compute Cluster Edition ";
    if (os.suiteMask == 0x2000) return "Storage Server ";
    if (os.suiteMask == 0x0080) return "Datacenter Edition ";
    if (os.suiteMask == 0x0002) return "Enterprise Edition ";
  } else if (os.suiteMask == 0x2000) {
    return "Storage Server ";
  }
  return "Standard Edition ";
}

OsName Version5Name(const OsFacts& os) {
  switch (os.minor) {
    case 0:
      return {"Windows 2000 ", os.suiteMask != 0 ? "Advanced Server " : "Server "};
    case 1:
      return {"Windows XP ", os.suiteMask != 0 ? "Embedded " : "Professional "};
    case 2: {
      const char* name;
      if (os.productType == VER_NT_WORKSTATION && os.processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
        name = "Windows XP Professional x64 Edition ";
      else if (!os.serverR2)
        name = "Windows Server 2003 ";
      else
        name = "Windows Server 2003 R2 ";
      return {name, Server2003Edition(os)};
    }
    default:
      return {};
  }
}

OsName Version6Name(const OsFacts& os) {
  bool workstation = os.productType == VER_NT_WORKSTATION;
  if (os.minor == 0) {
    if (workstation) return {"Windows Vista ", os.suiteMask == 0x0200 ? "Home " : nullptr};
    const char* edition = os.suiteMask == 0x0080 ? "Datacenter Edition " : os.suiteMask == 0x0002 ? "Enterprise " : nullptr;
    return {"Windows Server 2008 ", edition};
  }
  if (os.minor == 1) return {workstation ? "Windows 7 " : "Windows Server 2008 R2 ", nullptr};
  return {};
}

OsName NameOf(const OsFacts& os) {
  switch (os.platformId) {
    case VER_PLATFORM_WIN32s:
      return {"Win32 ", nullptr};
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
      return {};
    default:
      return {};
  }
}

}  // namespace

void GetOSVersionText(char* text) {
  SYSTEM_INFO system = {};
  host_platform::GetSystemInfo(&system);

  OSVERSIONINFOEXA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!host_platform::GetVersionExA(&version)) {
    printf("Error %d\n", static_cast<int>(host_platform::GetLastError()));
    return;
  }

  OsFacts os = {version.dwPlatformId,
                version.dwMajorVersion,
                version.dwMinorVersion,
                version.wSuiteMask,
                version.wProductType,
                system.wProcessorArchitecture,
                host_platform::GetSystemMetrics(SM_SERVERR2) != 0};
  OsName name = NameOf(os);
  if (name.name) host_platform::lstrcatA(text, name.name);
  if (name.edition) host_platform::lstrcatA(text, name.edition);
  host_platform::lstrcatA(text, version.szCSDVersion);
}
