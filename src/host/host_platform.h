// The host subsystem's platform seam: every Win32 call (and the CPUID
// instruction) behind the host facts record and the coreDevice and system
// sections. The DLL links host_platform_win32.cpp; tests link a fake.
#pragma once

#include <windows.h>

#include <cstddef>

namespace host_platform {

// CPUID with EAX = leaf and ECX = subleaf; regs receives EAX, EBX, ECX, EDX.
void Cpuid(unsigned leaf, unsigned subleaf, unsigned regs[4]);

BOOL GetComputerNameA(char* buffer, DWORD* size);
BOOL GetUserNameA(char* buffer, DWORD* size);
UINT GetSystemDirectoryA(char* buffer, UINT size);
UINT GetSystemDirectoryW(wchar_t* buffer, UINT size);
UINT GetWindowsDirectoryA(char* buffer, UINT size);
BOOL GetVersionExA(OSVERSIONINFOEXA* info);
DWORD GetLastError();
void GetSystemInfo(SYSTEM_INFO* info);
void GetNativeSystemInfo(SYSTEM_INFO* info);
int GetSystemMetrics(int index);
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);
char* lstrcatA(char* text, const char* piece);

HMODULE LoadLibraryW(const wchar_t* path);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
HANDLE GetCurrentProcess();

DWORD GetLogicalDriveStringsA(DWORD length, char* buffer);
UINT GetDriveTypeA(const char* root);
BOOL GetDiskFreeSpaceExA(const char* root, ULARGE_INTEGER* availableToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes);
BOOL GetDiskFreeSpaceA(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                       DWORD* totalClusters);

// The runtime's malloc and free, for the drive list buffer.
void* malloc(size_t size);
void free(void* block);

}  // namespace host_platform
