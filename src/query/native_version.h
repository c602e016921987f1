// The version Windows gives its own kernel, not what it tells this process:
// the one reader of it, for the OS name and for the rights a process is
// asked for.
#pragma once

#include <windows.h>

// Fills `version` from ntdll's RtlGetVersion: the true version, build, suite
// mask and product type, which no compatibility shim or missing manifest
// changes (GetVersionEx answers 6.2 to a host without a Windows 8.1/10
// manifest). False when it cannot be asked; `version` is then untouched.
bool ReadNativeVersion(OSVERSIONINFOEXW* version);
