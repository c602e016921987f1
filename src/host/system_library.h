// A DLL of the system folder, loaded by its full path through the host seam.
#pragma once

#include <windows.h>

// LoadLibraryW of `name` in the folder GetSystemDirectoryW answers; null
// when either fails. The caller frees it.
HMODULE LoadSystemLibrary(const wchar_t* name);
