#include "fake_host_platform.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "fake_query_platform.h"
#include "fault_injection.h"
#include "host/host_platform.h"
#include "host/system_info.h"
#include "process/measured_clock.h"

FakeHostPlatform& FakeHost() {
  static FakeHostPlatform fake;
  return fake;
}

void ResetFakeHost() {
  FakeHostPlatform& fake = FakeHost();
  fake = FakeHostPlatform();
  ResetFakeNtdll();
  fake.version.dwMajorVersion = 6;
  fake.version.dwMinorVersion = 1;
  fake.version.dwBuildNumber = 7601;
  fake.version.dwPlatformId = VER_PLATFORM_WIN32_NT;
  strcpy(fake.version.szCSDVersion, "Service Pack 1");
  fake.version.wProductType = VER_NT_WORKSTATION;
  fake.system.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  fake.system.dwPageSize = 4096;
  fake.system.dwNumberOfProcessors = 4;
  fake.system.dwProcessorType = PROCESSOR_INTEL_PENTIUM;
  fake.system.wProcessorLevel = 6;
  fake.system.wProcessorRevision = 0x3A09;
  fake.memory.ullTotalPhys = 8ull << 30;
  fake.memory.ullAvailPhys = 3ull << 30;
  fake.memory.ullTotalPageFile = 10ull << 30;
  fake.memory.ullAvailPageFile = 5ull << 30;
  fake.memory.ullTotalVirtual = 2ull << 30;
  fake.memory.ullAvailVirtual = 1ull << 30;
  fakes::ResetFaults();
  // The record lives for the library's life; each test starts from its load.
  ReleaseSystemInfo();
  MeasuredClockGHz = 0.0f;
}

namespace {

void PutRegisterText(unsigned& reg, const char* four) { memcpy(&reg, four, 4); }

// Copies `text` the way the Get...A text queries do: too small a buffer is
// left alone and the needed size, terminator included, returned.
UINT CopyText(const std::string& text, char* buffer, UINT size) {
  if (size <= text.size()) return static_cast<UINT>(text.size() + 1);
  memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<UINT>(text.size());
}

BOOL FailWith(DWORD error) {
  FakeHost().lastError = error;
  return FALSE;
}

BOOL Fail() { return FailWith(FakeHost().failureError); }

BOOL WINAPI FakeIsWow64Process(HANDLE process, BOOL* wow64) {
  if (fakes::ShouldFail("IsWow64Process")) return Fail();
  if (process != host_platform::GetCurrentProcess()) return Fail();
  *wow64 = FakeHost().wow64;
  return TRUE;
}

const FakeDrive* FindDrive(const char* root) {
  for (const FakeDrive& drive : FakeHost().drives)
    if (root != nullptr && toupper(root[0]) == drive.letter && strcmp(root + 1, ":\\") == 0) return &drive;
  return nullptr;
}

// The handle of the one kernel32 the fake hands out.
HMODULE const kKernel32 = reinterpret_cast<HMODULE>(0x7b800000);

}  // namespace

void SetFakeNativeVersionAsTold() {
  const OSVERSIONINFOEXA& told = FakeHost().version;
  OSVERSIONINFOEXW& answer = FakeNtdll().version;
  answer = {};
  answer.dwOSVersionInfoSize = sizeof answer;
  answer.dwMajorVersion = told.dwMajorVersion;
  answer.dwMinorVersion = told.dwMinorVersion;
  answer.dwBuildNumber = told.dwBuildNumber;
  answer.dwPlatformId = told.dwPlatformId;
  // The service-pack field as UTF-16, as far as it is terminated.
  MultiByteToWideChar(CP_ACP, 0, told.szCSDVersion, static_cast<int>(strnlen(told.szCSDVersion, 128)),
                      answer.szCSDVersion, 127);
  answer.wServicePackMajor = told.wServicePackMajor;
  answer.wServicePackMinor = told.wServicePackMinor;
  answer.wSuiteMask = told.wSuiteMask;
  answer.wProductType = told.wProductType;
}

void SetFakeCpuVendor(const std::string& vendor) {
  std::array<unsigned, 4> regs = {0x16, 0, 0, 0};
  PutRegisterText(regs[1], vendor.c_str());
  PutRegisterText(regs[3], vendor.c_str() + 4);
  PutRegisterText(regs[2], vendor.c_str() + 8);
  FakeHost().cpuid[0] = regs;
}

void SetFakeCpuBrand(const std::string& brand) {
  FakeHost().cpuid[0x80000000u] = {0x80000008u, 0, 0, 0};
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    std::array<unsigned, 4> regs = {};
    for (int r = 0; r < 4; ++r) PutRegisterText(regs[r], brand.c_str() + 16 * leaf + 4 * r);
    FakeHost().cpuid[0x80000002u + leaf] = regs;
  }
}

namespace host_platform {

void Cpuid(unsigned leaf, unsigned, unsigned regs[4]) {
  FakeHost().cpuidLeavesRead.push_back(leaf);
  std::array<unsigned, 4> answer = {};
  auto it = FakeHost().cpuid.find(leaf);
  if (!fakes::ShouldFail("cpuid") && it != FakeHost().cpuid.end()) answer = it->second;
  for (int r = 0; r < 4; ++r) regs[r] = answer[r];
}

BOOL GetComputerNameA(char* buffer, DWORD* size) {
  if (fakes::ShouldFail("GetComputerNameA")) return Fail();
  const std::string& name = FakeHost().computerName;
  if (*size <= name.size()) {
    *size = static_cast<DWORD>(name.size() + 1);
    return Fail();
  }
  *size = CopyText(name, buffer, *size);
  return TRUE;
}

BOOL GetUserNameA(char* buffer, DWORD* size) {
  if (fakes::ShouldFail("GetUserNameA")) return Fail();
  const std::string& name = FakeHost().userName;
  if (*size <= name.size()) {
    *size = static_cast<DWORD>(name.size() + 1);
    return Fail();
  }
  *size = CopyText(name, buffer, *size) + 1;
  return TRUE;
}

UINT GetSystemDirectoryA(char* buffer, UINT size) {
  if (fakes::ShouldFail("GetSystemDirectoryA")) return Fail();
  return CopyText(FakeHost().systemDirectory, buffer, size);
}

UINT GetSystemDirectoryW(wchar_t* buffer, UINT size) {
  if (fakes::ShouldFail("GetSystemDirectoryW")) return Fail();
  const std::string& text = FakeHost().systemDirectory;
  if (size <= text.size()) return static_cast<UINT>(text.size() + 1);
  for (size_t i = 0; i <= text.size(); ++i) buffer[i] = static_cast<unsigned char>(text[i]);
  return static_cast<UINT>(text.size());
}

UINT GetWindowsDirectoryA(char* buffer, UINT size) {
  if (fakes::ShouldFail("GetWindowsDirectoryA")) return Fail();
  return CopyText(FakeHost().windowsDirectory, buffer, size);
}

BOOL GetVersionExA(OSVERSIONINFOEXA* info) {
  FakeHost().versionInfoSizeSeen = info->dwOSVersionInfoSize;
  if (fakes::ShouldFail("GetVersionExA")) return Fail();
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA)) return Fail();
  *info = FakeHost().version;
  return TRUE;
}

DWORD GetLastError() {
  fakes::ShouldFail("GetLastError");
  return FakeHost().lastError;
}

void GetSystemInfo(SYSTEM_INFO* info) {
  if (fakes::ShouldFail("GetSystemInfo")) return;
  *info = FakeHost().system;
}

void GetNativeSystemInfo(SYSTEM_INFO* info) {
  if (fakes::ShouldFail("GetNativeSystemInfo")) return;
  *info = FakeHost().hasNativeSystem ? FakeHost().nativeSystem : FakeHost().system;
}

int GetSystemMetrics(int index) {
  if (fakes::ShouldFail("GetSystemMetrics")) return 0;
  return index == SM_SERVERR2 ? FakeHost().serverR2 : 0;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
  if (fakes::ShouldFail("GlobalMemoryStatusEx")) return Fail();
  if (status->dwLength != sizeof(MEMORYSTATUSEX)) return Fail();
  *status = FakeHost().memory;
  status->dwLength = sizeof(MEMORYSTATUSEX);
  return TRUE;
}

char* lstrcatA(char* text, const char* piece) {
  if (fakes::ShouldFail("lstrcatA")) return nullptr;
  return strcat(text, piece);
}

// kernel32 by a path of a folder; a bare name is not found, as if the host's
// folder held nothing (the library must never ask that way).
HMODULE LoadLibraryW(const wchar_t* path) {
  std::string ascii;
  for (const wchar_t* p = path; *p != L'\0'; ++p) ascii += static_cast<char>(*p);
  FakeHost().librariesLoadedByPath.push_back(ascii);
  if (fakes::ShouldFail("LoadLibraryW")) {
    Fail();
    return nullptr;
  }
  size_t separator = ascii.rfind('\\');
  std::string name = separator == std::string::npos ? "" : ascii.substr(separator + 1);
  HMODULE module = name == "kernel32.dll" ? kKernel32 : nullptr;
  if (module == nullptr) {
    FailWith(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  fakes::Acquired("module");
  return module;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (fakes::ShouldFail("GetProcAddress")) {
    Fail();
    return nullptr;
  }
  if (module == kKernel32 && FakeHost().hasIsWow64Process && strcmp(name, "IsWow64Process") == 0)
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeIsWow64Process));
  FakeHost().lastError = ERROR_PROC_NOT_FOUND;
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  if (fakes::ShouldFail("FreeLibrary") || module != kKernel32) return Fail();
  fakes::Released("module");
  return TRUE;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(-1); }

DWORD GetLogicalDriveStringsA(DWORD length, char* buffer) {
  FakeHostPlatform& fake = FakeHost();
  int call = fakes::CallCount("GetLogicalDriveStringsA") + 1;
  if (fake.beforeDriveStrings) fake.beforeDriveStrings(call);
  if (fakes::ShouldFail("GetLogicalDriveStringsA")) return Fail();
  if (fake.drives.empty()) return 0;
  std::string list;
  for (const FakeDrive& drive : fake.drives) list += std::string(1, drive.letter) + ":\\" + '\0';
  list += '\0';
  if (buffer == nullptr || length < list.size()) return static_cast<DWORD>(list.size());
  memcpy(buffer, list.data(), list.size());
  return static_cast<DWORD>(list.size() - 1);
}

UINT GetDriveTypeA(const char* root) {
  FakeHost().driveTypeQueries.push_back(root);
  if (fakes::ShouldFail("GetDriveTypeA")) return DRIVE_UNKNOWN;
  const FakeDrive* drive = FindDrive(root);
  return drive ? drive->type : DRIVE_NO_ROOT_DIR;
}

BOOL GetDiskFreeSpaceExA(const char* root, ULARGE_INTEGER* availableToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes) {
  if (fakes::ShouldFail("GetDiskFreeSpaceExA")) return Fail();
  const FakeDrive* drive = FindDrive(root);
  if (drive == nullptr) return Fail();
  if (drive->spaceError != 0) return FailWith(drive->spaceError);
  availableToCaller->QuadPart = drive->availableBytes;
  totalBytes->QuadPart = drive->totalBytes;
  totalFreeBytes->QuadPart = drive->freeBytes;
  return TRUE;
}

BOOL GetDiskFreeSpaceA(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                       DWORD* totalClusters) {
  if (fakes::ShouldFail("GetDiskFreeSpaceA")) return Fail();
  const FakeDrive* drive = FindDrive(root);
  if (drive == nullptr) return Fail();
  if (drive->spaceError != 0) return FailWith(drive->spaceError);
  *sectorsPerCluster = drive->sectorsPerCluster;
  *bytesPerSector = drive->bytesPerSector;
  *freeClusters = drive->freeClusters;
  *totalClusters = drive->totalClusters;
  return TRUE;
}

void* malloc(size_t size) {
  if (fakes::ShouldFail("host_platform::malloc")) return nullptr;
  char* block = static_cast<char*>(std::malloc(size));
  // Filled with drive entries of a drive no test has, so that reading bytes
  // the platform never wrote shows up as a query of "Q:\".
  for (size_t i = 0; i < size; ++i) block[i] = "Q:\\"[i % 4];
  fakes::Acquired("block");
  return block;
}

void free(void* block) {
  fakes::ShouldFail("free");
  if (block != nullptr) fakes::Released("block");
  std::free(block);
}

}  // namespace host_platform
