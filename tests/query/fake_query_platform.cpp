#include "fake_query_platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <set>
#include <string>

#include "fault_injection.h"
#include "query/query_platform.h"

namespace {

// The printer's blocks that are out, so that a free of any other is caught.
std::set<void*>& PrinterBlocks() {
  static std::set<void*> blocks;
  return blocks;
}

// The handle of the one ntdll the fake hands out.
HMODULE const kNtdll = reinterpret_cast<HMODULE>(0x7bc00000);

// RtlGetVersion as Windows has it: it fills what the size field allows and
// always answers STATUS_SUCCESS.
LONG WINAPI FakeRtlGetVersion(OSVERSIONINFOEXW* info) {
  FakeNtdllState& fake = FakeNtdll();
  fake.versionInfoSizeSeen = info->dwOSVersionInfoSize;
  if (fakes::ShouldFail("RtlGetVersion")) return static_cast<LONG>(0xC000000Du);  // STATUS_INVALID_PARAMETER
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW) && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW))
    return static_cast<LONG>(0xC000000Du);
  DWORD size = info->dwOSVersionInfoSize;
  OSVERSIONINFOEXW answer = fake.version;
  answer.dwOSVersionInfoSize = size;
  memcpy(info, &answer, size);
  return 0;
}

}  // namespace

FakeNtdllState& FakeNtdll() {
  static FakeNtdllState fake;
  return fake;
}

void ResetFakeNtdll() {
  FakeNtdll() = FakeNtdllState();
  SetFakeNativeVersion(6, 1, 7601, 0, VER_NT_WORKSTATION, L"Service Pack 1");
}

void SetFakeNativeVersion(DWORD major, DWORD minor, DWORD build, WORD suiteMask, BYTE productType,
                          const wchar_t* servicePack) {
  OSVERSIONINFOEXW& version = FakeNtdll().version;
  version = {};
  version.dwOSVersionInfoSize = sizeof version;
  version.dwMajorVersion = major;
  version.dwMinorVersion = minor;
  version.dwBuildNumber = build;
  version.dwPlatformId = VER_PLATFORM_WIN32_NT;
  wcsncpy(version.szCSDVersion, servicePack, 127);
  version.wSuiteMask = suiteMask;
  version.wProductType = productType;
}

FakeQueryPlatform& FakeQuery() {
  static FakeQueryPlatform fake;
  return fake;
}

void ResetFakeQuery(const std::string& logPath) {
  FakeQuery() = FakeQueryPlatform();
  FakeQuery().logPath = logPath;
}

std::string ResetFakeQueryWithFreshLog(const std::string& fileName) {
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  // Named after the process too: the same program may run twice at once
  // (once more in another code page).
  std::string path = std::string(dir) + std::to_string(GetCurrentProcessId()) + "-" + fileName;
  DeleteFileA(path.c_str());
  ResetFakeQuery(path);
  return path;
}

namespace query_platform {

clock_t Clock() {
  FakeQueryPlatform& fake = FakeQuery();
  ++fake.clockReadings;
  if (fake.clock) return fake.clock();
  clock_t reading = fake.now;
  // The 32-bit clock wraps, as the runtime's does after about 24.8 days.
  fake.now = static_cast<clock_t>(static_cast<uint32_t>(fake.now) + static_cast<uint32_t>(fake.step));
  return reading;
}

FILE* OpenLogFile(const char*, const char* mode) {
  if (FakeQuery().logPath.empty()) return nullptr;
  FILE* file = fopen(FakeQuery().logPath.c_str(), mode);
  if (file != nullptr) fakes::Acquired("stream");
  return file;
}

void CloseLogFile(FILE* file) {
  fakes::Released("stream");
  fclose(file);
}

void GetLocalTime(SYSTEMTIME* now) { *now = FakeQuery().localTime; }

// A failing realloc leaves the block as it was, as the runtime's does.
void* realloc(void* block, size_t size) {
  if (fakes::ShouldFail("query_platform::realloc")) return nullptr;
  if (block != nullptr && PrinterBlocks().erase(block) == 0)
    ADD_FAILURE() << "realloc of a block the fake never handed out";
  void* grown = ::realloc(block, size);
  if (grown == nullptr) return nullptr;
  PrinterBlocks().insert(grown);
  if (block == nullptr) fakes::Acquired("block");
  return grown;
}

void* malloc(size_t size) {
  if (fakes::ShouldFail("query_platform::malloc")) return nullptr;
  void* block = ::malloc(size);
  if (block == nullptr) return nullptr;
  PrinterBlocks().insert(block);
  fakes::Acquired("block");
  return block;
}

void free(void* block) {
  if (block == nullptr) return;
  if (PrinterBlocks().erase(block) == 0) {
    ADD_FAILURE() << "free of a block the fake never handed out";
    return;
  }
  fakes::Released("block");
  ::free(block);
}

UINT GetSystemDirectoryW(wchar_t* buffer, UINT size) {
  if (fakes::ShouldFail("GetSystemDirectoryW")) return 0;
  const std::string& text = FakeNtdll().systemDirectory;
  if (size <= text.size()) return static_cast<UINT>(text.size() + 1);
  for (size_t i = 0; i <= text.size(); ++i) buffer[i] = static_cast<unsigned char>(text[i]);
  return static_cast<UINT>(text.size());
}

// Only the system folder's ntdll.dll loads: a bare name is not found, as if
// the host's folder held nothing (the library must never ask that way).
HMODULE LoadLibraryW(const wchar_t* path) {
  FakeNtdllState& fake = FakeNtdll();
  std::string ascii;
  for (const wchar_t* p = path; *p != L'\0'; ++p) ascii += static_cast<char>(*p);
  fake.librariesLoaded.push_back(ascii);
  if (fakes::ShouldFail("LoadLibraryW")) return nullptr;
  const std::string& folder = fake.systemDirectory;
  bool separated = !folder.empty() && folder.back() == '\\';
  if (ascii != folder + (separated ? "" : "\\") + "ntdll.dll") {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  fakes::Acquired("module");
  return kNtdll;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (fakes::ShouldFail("GetProcAddress")) return nullptr;
  if (module == kNtdll && FakeNtdll().hasRtlGetVersion && strcmp(name, "RtlGetVersion") == 0)
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeRtlGetVersion));
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  if (module != kNtdll) {
    ADD_FAILURE() << "FreeLibrary of a module the fake never loaded";
    return FALSE;
  }
  fakes::Released("module");
  return TRUE;
}

}  // namespace query_platform
