// Opening a process for its figures with the least rights that give them,
// and the debug privilege only where it still opens a process, put back at
// once.
#pragma once

#include <windows.h>

// What a process is opened for: its CPU times, or its times and its memory
// counters through the same handle.
enum ProcessFigures { kTimesOnly, kTimesAndMemory };

// How processes are opened during one sampling: decided once from the true
// Windows version, and whether the debug privilege is worth asking for.
struct ProcessAccess {
  // PROCESS_QUERY_LIMITED_INFORMATION serves both figures from Vista on
  // (GetProcessTimes, GetProcessMemoryInfo, GetProcessIoCounters); XP and
  // Server 2003 know only PROCESS_QUERY_INFORMATION, and their
  // GetProcessMemoryInfo asks PROCESS_VM_READ as well.
  bool limitedRight;
  // False once the token turned out not to hold the privilege (a host that
  // is not elevated): no process after that asks for it again.
  bool debugPrivilegeMayHelp;
};

// Reads the true version (ReadNativeVersion: RtlGetVersion, which no
// compatibility shim changes). Where it cannot be read, the limited right
// alone: a system without RtlGetVersion predates XP, and guessing XP on a
// later system would ask memory rights of every process, lsass included.
ProcessAccess BeginProcessAccess();

// Opens `processId` for `figures` with the least rights, never with memory
// rights from Vista on. A refusal (ERROR_ACCESS_DENIED) is asked again once
// with SeDebugPrivilege enabled, where the token holds it (the thread's
// token while it impersonates, else the process's), and the token is put
// back as it was before this returns. On XP a process that refuses
// PROCESS_VM_READ is opened for its times alone. Null when none of this
// opens it; the caller closes a handle it gets.
HANDLE OpenProcessForQuery(ProcessAccess* access, DWORD processId, ProcessFigures figures);
