// The full path of a DLL of the system folder. A DLL loaded at run time is
// named by it, never by a bare name: a bare name is looked for in the host's
// folder first, where anyone may have put a DLL of that name.
#pragma once

#include <windows.h>

// Room for a system DLL's path: LoadLibraryW takes a path of MAX_PATH units
// at the most, its terminator included.
constexpr UINT kSystemLibraryPathUnits = MAX_PATH;

// `path` holds what GetSystemDirectoryW(path, units) wrote and `answered` is
// what it returned. Appends `name` after one separator (none is added where
// the folder already ends with one). False, `path` then unusable, when the
// folder is unknown: 0 is the call's failure, and `units` or more means the
// folder did not fit and nothing was written; or when the name does not fit.
bool CompleteSystemLibraryPath(wchar_t* path, UINT units, UINT answered, const wchar_t* name);

// `name` of the system folder, loaded by its full path through the caller's
// own seam (its GetSystemDirectoryW and LoadLibraryW, named at compile time,
// so the fakes see and can fail each call); null when either fails or the
// path does not fit. The caller frees it.
template <auto GetSystemDirectoryW, auto LoadLibraryW>
HMODULE LoadSystemLibrary(const wchar_t* name) {
  wchar_t path[kSystemLibraryPathUnits];
  UINT answered = GetSystemDirectoryW(path, kSystemLibraryPathUnits);
  if (!CompleteSystemLibraryPath(path, kSystemLibraryPathUnits, answered, name)) return nullptr;
  return LoadLibraryW(path);
}
