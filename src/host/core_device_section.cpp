#include "host/core_device_section.h"

#include "cJSON.h"
#include "host/disk_info.h"
#include "host/system_info.h"
#include "process/measured_clock.h"
#include "query/diagnostic_log.h"
#include "query/status.h"
#include "query/text_helpers.h"

int GetCPUInfo(cJSON* cpu) {
  const SystemInfo* info = EnsureSystemInfo();
  if (info == nullptr) return kFailed;
  cJSON_AddStringToObject(cpu, "vendor", info->cpuVendor);
  cJSON_AddStringToObject(cpu, "brand", info->cpuBrand);
  cJSON_AddStringToObject(cpu, "type", info->cpuType);
  cJSON_AddStringToObject(cpu, "arch", info->cpuArch);
  cJSON_AddNumberToObject(cpu, "freq", static_cast<double>(MeasuredClockGHz));
  cJSON_AddNumberToObject(cpu, "num", info->numberOfProcessors);
  return 0;
}

int GetMemInfo(cJSON* mem) {
  const SystemInfo* info = EnsureSystemInfo();
  if (info == nullptr) return kFailed;
  // Figures of the record's first fill, not of this query.
  AddByteSizeString(mem, "pageSize", info->pageSize);
  AddByteSizeString(mem, "totalPhys", static_cast<double>(info->totalPhys));
  AddByteSizeString(mem, "availPhys", static_cast<double>(info->availPhys));
  AddByteSizeString(mem, "totalVirtual", static_cast<double>(info->totalVirtual));
  AddByteSizeString(mem, "availVirtual", static_cast<double>(info->availVirtual));
  cJSON_AddNumberToObject(mem, "totalPageFile", static_cast<double>(info->totalPageFile));
  cJSON_AddNumberToObject(mem, "availPageFile", static_cast<double>(info->availPageFile));
  return 0;
}

int GetCoreDeviceInfo(cJSON* section) {
  // All three parts hang in the section before any is filled; one that
  // cannot be created fails the section, which frees the others with it.
  cJSON* disk = cJSON_AddObjectToObject(section, "disk");
  cJSON* cpu = cJSON_AddObjectToObject(section, "cpu");
  cJSON* mem = cJSON_AddObjectToObject(section, "mem");
  if (disk == nullptr || cpu == nullptr || mem == nullptr) return kFailed;
  if (IsFailure(GetDiskInfo(disk))) {
    LogLine("GetCoreDeviceInfo : GetDiskInfo fail!\n");
    return kFailed;
  }
  if (IsFailure(GetCPUInfo(cpu))) {
    LogLine("GetCoreDeviceInfo : GetCPUInfo fail!\n");
    return kFailed;
  }
  if (IsFailure(GetMemInfo(mem))) {
    LogLine("GetCoreDeviceInfo : GetMemInfo fail!\n");
    return kFailed;
  }
  return 0;
}
