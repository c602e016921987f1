// Opening a process for querying, with the debug privilege asked for first.
#pragma once

#include <windows.h>

// The access mask PROCESS_ALL_ACCESS of the older platform headers; the
// newer 0x1FFFFF is refused by older systems.
constexpr DWORD kProcessAllAccessLegacy = 0x1F0FFF;

// Enables SeDebugPrivilege in the process token (silently, on every call),
// then opens `processId` with kProcessAllAccessLegacy or, failing that, with
// PROCESS_QUERY_INFORMATION alone. Null when neither works; the caller closes
// a handle it gets.
HANDLE OpenProcessForQuery(DWORD processId);
