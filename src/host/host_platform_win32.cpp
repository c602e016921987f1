#include "host/host_platform.h"

#include <cpuid.h>

#include <cstdlib>

namespace host_platform {

void Cpuid(unsigned leaf, unsigned subleaf, unsigned regs[4]) {
  __cpuid_count(leaf, subleaf, regs[0], regs[1], regs[2], regs[3]);
}

BOOL GetComputerNameA(char* buffer, DWORD* size) { return ::GetComputerNameA(buffer, size); }
BOOL GetUserNameA(char* buffer, DWORD* size) { return ::GetUserNameA(buffer, size); }
UINT GetSystemDirectoryA(char* buffer, UINT size) { return ::GetSystemDirectoryA(buffer, size); }
UINT GetSystemDirectoryW(wchar_t* buffer, UINT size) { return ::GetSystemDirectoryW(buffer, size); }
UINT GetWindowsDirectoryA(char* buffer, UINT size) { return ::GetWindowsDirectoryA(buffer, size); }
BOOL GetVersionExA(OSVERSIONINFOEXA* info) { return ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(info)); }
DWORD GetLastError() { return ::GetLastError(); }
void GetSystemInfo(SYSTEM_INFO* info) { ::GetSystemInfo(info); }
void GetNativeSystemInfo(SYSTEM_INFO* info) { ::GetNativeSystemInfo(info); }
int GetSystemMetrics(int index) { return ::GetSystemMetrics(index); }
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) { return ::GlobalMemoryStatusEx(status); }
char* lstrcatA(char* text, const char* piece) { return ::lstrcatA(text, piece); }

HMODULE LoadLibraryW(const wchar_t* path) { return ::LoadLibraryW(path); }
FARPROC GetProcAddress(HMODULE module, const char* name) { return ::GetProcAddress(module, name); }
BOOL FreeLibrary(HMODULE module) { return ::FreeLibrary(module); }
HANDLE GetCurrentProcess() { return ::GetCurrentProcess(); }

DWORD GetLogicalDriveStringsA(DWORD length, char* buffer) { return ::GetLogicalDriveStringsA(length, buffer); }
UINT GetDriveTypeA(const char* root) { return ::GetDriveTypeA(root); }
BOOL GetDiskFreeSpaceExA(const char* root, ULARGE_INTEGER* availableToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes) {
  return ::GetDiskFreeSpaceExA(root, availableToCaller, totalBytes, totalFreeBytes);
}
BOOL GetDiskFreeSpaceA(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                       DWORD* totalClusters) {
  return ::GetDiskFreeSpaceA(root, sectorsPerCluster, bytesPerSector, freeClusters, totalClusters);
}

void* malloc(size_t size) { return std::malloc(size); }
void free(void* block) { std::free(block); }

}  // namespace host_platform
