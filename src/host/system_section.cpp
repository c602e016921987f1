#include "host/system_section.h"

#include "cJSON.h"
#include "host/system_info.h"
#include "query/status.h"

int FillOSObject(cJSON* os) {
  const SystemInfo* info = EnsureSystemInfo();
  if (info == nullptr) return kFailed;
  cJSON_AddStringToObject(os, "osVersion", info->osVersion);
  cJSON_AddNumberToObject(os, "osBit", info->is64BitOS ? 64 : 32);
  return 0;
}

int FillNameObject(cJSON* name) {
  const SystemInfo* info = EnsureSystemInfo();
  if (info == nullptr) return kFailed;
  cJSON_AddStringToObject(name, "computerName", info->computerName);
  cJSON_AddStringToObject(name, "userName", info->userName);
  return 0;
}

int FillDirObject(cJSON* dir) {
  const SystemInfo* info = EnsureSystemInfo();
  if (info == nullptr) return kFailed;
  cJSON_AddStringToObject(dir, "sysDir", info->sysDir);
  cJSON_AddStringToObject(dir, "winDir", info->winDir);
  return 0;
}

int GetOSSystemInfo(cJSON* section) {
  // All three parts hang in the section before any is filled; one that
  // cannot be created fails the section, which frees the others with it.
  cJSON* os = cJSON_AddObjectToObject(section, "os");
  cJSON* name = cJSON_AddObjectToObject(section, "name");
  cJSON* dir = cJSON_AddObjectToObject(section, "dir");
  if (os == nullptr || name == nullptr || dir == nullptr) return kFailed;
  if (IsFailure(FillOSObject(os))) return kFailed;
  if (IsFailure(FillNameObject(name))) return kFailed;
  if (IsFailure(FillDirObject(dir))) return kFailed;
  return 0;
}
