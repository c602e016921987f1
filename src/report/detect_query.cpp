// The library's exported entry point and its DLL entry.
#include "vantrel.h"

#include <windows.h>

#include "report/library_state.h"
#include "report/report_collectors.h"

namespace {

// Held for the whole of a call: a call that begins while another runs waits
// for it, so that calls never overlap inside the library (the result buffer,
// the log stream and the host facts record serve every call).
CRITICAL_SECTION QueryLock;
bool QueryLockReady = false;

}  // namespace

// The C++ runtime's hook that frees its emergency exception pool, which it
// allocates when the library is loaded and never frees by itself (each
// load and unload would leave the pool behind). Declared by no header.
namespace __gnu_cxx {
void __freeres();
}

extern "C" const wchar_t* detect_query(void) {
  EnterCriticalSection(&QueryLock);
  const wchar_t* result = RunQuery(ReportCollectors());
  LeaveCriticalSection(&QueryLock);
  return result;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    // Windows XP's InitializeCriticalSection raises when memory is short;
    // this one says so, and the load fails instead.
    QueryLockReady = InitializeCriticalSectionAndSpinCount(&QueryLock, 0) != FALSE;
    return QueryLockReady ? TRUE : FALSE;
  }
  // Unloaded by FreeLibrary (reserved null): give back what the calls kept.
  // At process exit the other threads are gone, perhaps in the middle of a
  // call, and the system takes everything back: nothing is touched then.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    if (QueryLockReady) {
      ReleaseLibraryState();
      DeleteCriticalSection(&QueryLock);
      QueryLockReady = false;
    }
    // Also when the load was refused above: the runtime made its pool
    // before this function first ran.
    __gnu_cxx::__freeres();
  }
  return TRUE;
}
