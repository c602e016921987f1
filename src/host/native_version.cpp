#include "host/native_version.h"

#include <cstring>

#include "host/host_platform.h"

namespace {

// NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW); not in the import libraries of
// every Windows, so looked up by name.
using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);

const wchar_t kNtdllName[] = L"ntdll.dll";

// ntdll by the system folder's full path: a bare name is looked up in the
// host's folder first, where any file of that name would answer.
HMODULE LoadNtdll() {
  wchar_t path[MAX_PATH + 1] = {};
  const UINT room = MAX_PATH - static_cast<UINT>(sizeof kNtdllName / sizeof kNtdllName[0]);
  UINT length = host_platform::GetSystemDirectoryW(path, room);
  // 0 is a failure; room or more means the folder did not fit and was not written.
  if (length == 0 || length >= room) return nullptr;
  if (path[length - 1] != L'\\') path[length++] = L'\\';
  memcpy(path + length, kNtdllName, sizeof kNtdllName);
  return host_platform::LoadLibraryW(path);
}

}  // namespace

bool ReadNativeVersion(OSVERSIONINFOEXW* version) {
  HMODULE ntdll = LoadNtdll();
  if (ntdll == nullptr) return false;
  auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(host_platform::GetProcAddress(ntdll, "RtlGetVersion")));
  OSVERSIONINFOEXW answer = {};
  answer.dwOSVersionInfoSize = sizeof answer;
  // Any status but STATUS_SUCCESS (0) leaves the answer unread.
  bool ok = rtlGetVersion != nullptr && rtlGetVersion(&answer) == 0;
  host_platform::FreeLibrary(ntdll);
  if (!ok) return false;
  answer.szCSDVersion[sizeof answer.szCSDVersion / sizeof answer.szCSDVersion[0] - 1] = L'\0';
  *version = answer;
  return true;
}
