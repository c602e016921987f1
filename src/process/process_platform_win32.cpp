#include "process/process_platform.h"

#include <intrin.h>

#include "query/system_library_path.h"

namespace process_platform {

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId) { return ::CreateToolhelp32Snapshot(flags, processId); }

BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry) { return ::Process32First(snapshot, entry); }

BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) { return ::Process32Next(snapshot, entry); }

BOOL CloseHandle(HANDLE handle) { return ::CloseHandle(handle); }

HANDLE GetCurrentProcess() { return ::GetCurrentProcess(); }

BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token) {
  return ::OpenProcessToken(process, access, token);
}

HANDLE GetCurrentThread() { return ::GetCurrentThread(); }

BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL openAsSelf, HANDLE* token) {
  return ::OpenThreadToken(thread, access, openAsSelf, token);
}

BOOL LookupPrivilegeValueA(const char* systemName, const char* name, LUID* luid) {
  return ::LookupPrivilegeValueA(systemName, name, luid);
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* newState, DWORD length,
                           TOKEN_PRIVILEGES* previousState, DWORD* returnLength) {
  return ::AdjustTokenPrivileges(token, disableAll, newState, length, previousState, returnLength);
}

HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId) {
  return ::OpenProcess(access, inheritHandle, processId);
}

DWORD GetLastError() { return ::GetLastError(); }

namespace {

const LONG kProcedureNotFound = static_cast<LONG>(0xC000007AL);

template <typename Function>
Function ExportedFunction(HMODULE ntdll, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(ntdll, name)));
}

}  // namespace

LONG NtQuerySystemInformation(ULONG infoClass, void* buffer, ULONG length, ULONG* returnLength) {
  typedef LONG(WINAPI * QueryFunction)(ULONG, void*, ULONG, ULONG*);
  HMODULE ntdll = LoadSystemLibrary<::GetSystemDirectoryW, ::LoadLibraryW>(L"ntdll.dll");
  if (ntdll == nullptr) return kProcedureNotFound;
  auto query = ExportedFunction<QueryFunction>(ntdll, "NtQuerySystemInformation");
  LONG status = query != nullptr ? query(infoClass, buffer, length, returnLength) : kProcedureNotFound;
  ::FreeLibrary(ntdll);
  return status;
}

DWORD GetActiveProcessorCount(WORD group) {
  typedef DWORD(WINAPI * CountFunction)(WORD);
  // kernel32 is loaded with every process: asked for, never loaded.
  HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  auto count = kernel32 != nullptr ? ExportedFunction<CountFunction>(kernel32, "GetActiveProcessorCount") : nullptr;
  return count != nullptr ? count(group) : 0;
}

void GetNativeSystemInfo(SYSTEM_INFO* info) { ::GetNativeSystemInfo(info); }

void GetSystemTimeAsFileTime(FILETIME* now) { ::GetSystemTimeAsFileTime(now); }

BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user) {
  return ::GetProcessTimes(process, creation, exit, kernel, user);
}

BOOL GetSystemTimes(FILETIME* idle, FILETIME* kernel, FILETIME* user) { return ::GetSystemTimes(idle, kernel, user); }

void Sleep(DWORD milliseconds) { ::Sleep(milliseconds); }

uint64_t ReadTimeStampCounter() { return __rdtsc(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) { return ::QueryPerformanceCounter(count); }

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) { return ::QueryPerformanceFrequency(frequency); }

BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD size) {
  return ::GetProcessMemoryInfo(process, counters, size);
}

BOOL GetProcessIoCounters(HANDLE process, IO_COUNTERS* counters) { return ::GetProcessIoCounters(process, counters); }

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) { return ::GlobalMemoryStatusEx(status); }

void* HeapAlloc(SIZE_T bytes) { return ::HeapAlloc(::GetProcessHeap(), 0, bytes); }

void* HeapReAlloc(void* block, SIZE_T bytes) { return ::HeapReAlloc(::GetProcessHeap(), 0, block, bytes); }

void HeapFree(void* block) { ::HeapFree(::GetProcessHeap(), 0, block); }

}  // namespace process_platform
