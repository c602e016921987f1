#include "host/system_library.h"

#include "host/host_platform.h"
#include "query/system_library_path.h"

HMODULE LoadSystemLibrary(const wchar_t* name) {
  wchar_t path[kSystemLibraryPathUnits];
  UINT answered = host_platform::GetSystemDirectoryW(path, kSystemLibraryPathUnits);
  if (!CompleteSystemLibraryPath(path, kSystemLibraryPathUnits, answered, name)) return nullptr;
  return host_platform::LoadLibraryW(path);
}
