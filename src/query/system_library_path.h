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
