// The fake of the host seam: the machine a test describes, answered the way
// Win32 answers, every operation failable through fakes::FailOperation.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct FakeDrive {
  char letter = 'C';
  UINT type = DRIVE_FIXED;
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
  uint64_t availableBytes = 0;
  DWORD sectorsPerCluster = 8;
  DWORD bytesPerSector = 512;
  DWORD freeClusters = 0;
  DWORD totalClusters = 0;
  // What both space queries answer for a fixed drive that cannot be measured,
  // as GetLastError gives it: FVE_E_LOCKED_VOLUME (a BitLocker-locked volume),
  // ERROR_UNRECOGNIZED_VOLUME (RAW), ERROR_ACCESS_DENIED (a root the caller
  // may not list), ERROR_NOT_READY; 0 for a drive that answers.
  DWORD spaceError = 0;
};

// FVE_E_LOCKED_VOLUME, which not every SDK's winerror.h has.
constexpr DWORD kLockedVolumeError = 0x80310000u;

struct FakeHostPlatform {
  std::string computerName = "TESTBOX";
  std::string userName = "tester";
  std::string systemDirectory = "C:\\windows\\system32";
  std::string windowsDirectory = "C:\\windows";

  // Windows 7 workstation, Service Pack 1, unless a test says otherwise.
  OSVERSIONINFOEXA version = {};
  DWORD versionInfoSizeSeen = 0;
  int serverR2 = 0;
  SYSTEM_INFO system = {};
  // What GetNativeSystemInfo answers: by default the same as `system`; set
  // to model a 32-bit process under WOW64, which GetSystemInfo tells x86.
  bool hasNativeSystem = false;
  SYSTEM_INFO nativeSystem = {};
  MEMORYSTATUSEX memory = {};
  // What a failing operation leaves for GetLastError.
  DWORD failureError = ERROR_INVALID_PARAMETER;
  DWORD lastError = 0;

  // CPUID answers by leaf (EAX, EBX, ECX, EDX); absent leaves give zeros.
  std::map<unsigned, std::array<unsigned, 4>> cpuid;
  std::vector<unsigned> cpuidLeavesRead;

  bool hasIsWow64Process = true;
  BOOL wow64 = FALSE;

  // Paths given to LoadLibraryW, as ASCII (kernel32's; ntdll is the query
  // floor's, FakeNtdll()).
  std::vector<std::string> librariesLoadedByPath;

  std::vector<FakeDrive> drives;
  // Runs at the start of every GetLogicalDriveStringsA call (1-based), so a
  // test can change the drives between the length query and the read.
  std::function<void(int call)> beforeDriveStrings;
  std::vector<std::string> driveTypeQueries;
};

FakeHostPlatform& FakeHost();
// A Windows 7 workstation with no drives, told and true alike (FakeNtdll()
// reset too); faults and counts cleared; the host facts record absent again,
// as at load, and no clock rate measured.
void ResetFakeHost();

// Makes RtlGetVersion (FakeNtdll()) answer what GetVersionExA tells: a host
// that no shim misleads.
void SetFakeNativeVersionAsTold();

// Sets the CPUID vendor leaf to the 12-character `vendor`.
void SetFakeCpuVendor(const std::string& vendor);
// Sets the extended leaves to give the 48-character `brand`.
void SetFakeCpuBrand(const std::string& brand);
