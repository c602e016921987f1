#include "host/system_info.h"

#include <new>

#include "host/host_platform.h"
#include "host/os_version_text.h"
#include "host/processor_info.h"
#include "host/wow64.h"

static_assert(sizeof(MEMORYSTATUSEX) == 64, "MEMORYSTATUSEX must have the size its dwLength is given");

SystemInfo* SharedSystemInfo = nullptr;

SystemInfo* EnsureSystemInfo() {
  if (SharedSystemInfo == nullptr) {
    SharedSystemInfo = new (std::nothrow) SystemInfo();
    if (SharedSystemInfo != nullptr) FillSystemInfo(SharedSystemInfo);
  }
  return SharedSystemInfo;
}

void ReleaseSystemInfo() {
  delete SharedSystemInfo;
  SharedSystemInfo = nullptr;
}

namespace {

void ReadMemoryStatus(SystemInfo* info) {
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof status;
  if (!host_platform::GlobalMemoryStatusEx(&status)) return;
  info->totalPhys = status.ullTotalPhys;
  info->availPhys = status.ullAvailPhys;
  info->totalPageFile = status.ullTotalPageFile;
  info->availPageFile = status.ullAvailPageFile;
  info->totalVirtual = status.ullTotalVirtual;
  info->availVirtual = status.ullAvailVirtual;
}

}  // namespace

void FillSystemInfo(SystemInfo* info) {
  // The texts were cleared by the constructor: a failing query leaves its
  // text empty, so the results need no test.
  DWORD size = 255;
  host_platform::GetComputerNameA(info->computerName, &size);
  size = 255;
  host_platform::GetUserNameA(info->userName, &size);
  host_platform::GetSystemDirectoryA(info->sysDir, sizeof info->sysDir);
  host_platform::GetWindowsDirectoryA(info->winDir, sizeof info->winDir);
  GetOSVersionText(info->osVersion);
  info->is64BitOS = Is64BitOS();
  GetCPUVendor(info->cpuVendor);
  GetCPUBrand(info->cpuBrand);
  GetProcessorInfo(&info->pageSize, &info->numberOfProcessors, info->cpuType, info->cpuArch);
  ReadMemoryStatus(info);
}
