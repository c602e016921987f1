#include "host/native_version.h"

#include "host/host_platform.h"
#include "host/system_library.h"

namespace {

// NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW); not in the import libraries of
// every Windows, so looked up by name.
using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);

}  // namespace

bool ReadNativeVersion(OSVERSIONINFOEXW* version) {
  HMODULE ntdll = LoadSystemLibrary(L"ntdll.dll");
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
