#include "query/native_version.h"

#include "query/query_platform.h"
#include "query/system_library_path.h"

namespace {

// NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW); not in the import libraries of
// every Windows, so looked up by name.
using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);

}  // namespace

bool ReadNativeVersion(OSVERSIONINFOEXW* version) {
  HMODULE ntdll = LoadSystemLibrary<query_platform::GetSystemDirectoryW, query_platform::LoadLibraryW>(L"ntdll.dll");
  if (ntdll == nullptr) return false;
  auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(query_platform::GetProcAddress(ntdll, "RtlGetVersion")));
  OSVERSIONINFOEXW answer = {};
  answer.dwOSVersionInfoSize = sizeof answer;
  // Any status but STATUS_SUCCESS (0) leaves the answer unread.
  bool ok = rtlGetVersion != nullptr && rtlGetVersion(&answer) == 0;
  query_platform::FreeLibrary(ntdll);
  if (!ok) return false;
  answer.szCSDVersion[sizeof answer.szCSDVersion / sizeof answer.szCSDVersion[0] - 1] = L'\0';
  *version = answer;
  return true;
}
