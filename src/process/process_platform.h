// The process monitor's platform seam: every Win32 call of the process list,
// the CPU sampler and the process section. The DLL links
// process_platform_win32.cpp; tests link a fake.
#pragma once

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdint>

// The x64 headers define ReadTimeStampCounter() as __rdtsc(), which would
// turn the seam operation below into one named __rdtsc calling itself.
#undef ReadTimeStampCounter

namespace process_platform {

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL CloseHandle(HANDLE handle);

HANDLE GetCurrentProcess();
BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
HANDLE GetCurrentThread();
BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL openAsSelf, HANDLE* token);
BOOL LookupPrivilegeValueA(const char* systemName, const char* name, LUID* luid);
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* newState, DWORD length,
                           TOKEN_PRIVILEGES* previousState, DWORD* returnLength);
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
DWORD GetLastError();

// NtQuerySystemInformation of ntdll.dll, found at run time in the module of
// the system folder (by its full path); STATUS_PROCEDURE_NOT_FOUND when it
// cannot be found.
LONG NtQuerySystemInformation(ULONG infoClass, void* buffer, ULONG length, ULONG* returnLength);

// GetActiveProcessorCount (Windows 7 and later), looked up at run time; 0,
// its own failure answer, where the system lacks it.
DWORD GetActiveProcessorCount(WORD group);
void GetNativeSystemInfo(SYSTEM_INFO* info);

void GetSystemTimeAsFileTime(FILETIME* now);
BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user);
BOOL GetSystemTimes(FILETIME* idle, FILETIME* kernel, FILETIME* user);
void Sleep(DWORD milliseconds);
uint64_t ReadTimeStampCounter();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD size);
BOOL GetProcessIoCounters(HANDLE process, IO_COUNTERS* counters);
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

// Blocks of the process heap: the process list and the process table buffer.
void* HeapAlloc(SIZE_T bytes);
void* HeapReAlloc(void* block, SIZE_T bytes);
void HeapFree(void* block);

}  // namespace process_platform
