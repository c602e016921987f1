#include "host/host_platform.h"
#include "host/system_info.h"
#include "query/system_library_path.h"

#if defined(_WIN64)

// A 64-bit process runs only on 64-bit Windows, where IsWow64Process answers
// FALSE for it: the 64-bit build asks nothing.
bool Is64BitOS() { return true; }

// So the build compiles against the headers of 64-bit Windows, which starts at
// 5.2 (XP x64 / Server 2003); its toolchain file says which.
static_assert(_WIN32_WINNT >= 0x0502, "the 64-bit build's _WIN32_WINNT is below the first 64-bit Windows");

#else

namespace {

using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, BOOL*);

}  // namespace

bool Is64BitOS() {
  // Never by a bare name: without the system folder's kernel32 the test goes
  // unasked and the system counts as 32-bit.
  HMODULE kernel32 =
      LoadSystemLibrary<host_platform::GetSystemDirectoryW, host_platform::LoadLibraryW>(L"kernel32.dll");
  if (kernel32 == nullptr) return false;
  // Looked up at run time: systems before XP SP2 lack it and count as 32-bit.
  auto isWow64Process = reinterpret_cast<IsWow64ProcessFn>(
      reinterpret_cast<void*>(host_platform::GetProcAddress(kernel32, "IsWow64Process")));
  BOOL wow64 = FALSE;
  bool ok = isWow64Process != nullptr && isWow64Process(host_platform::GetCurrentProcess(), &wow64);
  host_platform::FreeLibrary(kernel32);
  return ok && wow64 != FALSE;
}

#endif
