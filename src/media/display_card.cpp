#include "media/display_card.h"

#include <cstring>

#include "cJSON.h"
#include "devclass/class_device_name.h"
#include "media/array_objects.h"
#include "media/display_memory.h"
#include "query/diagnostic_log.h"
#include "query/status.h"
#include "query/text_helpers.h"

static_assert(kAdapterNameSize == static_cast<int>(kDeviceNameBufferSize), "the class lookup fills 1000 bytes");

int ReadDisplayAdapterName(uint32_t index, char (&name)[kAdapterNameSize]) {
  return GetClassDeviceName("Display", index, name);
}

void AddDisplayMemory(cJSON* displayCard) {
  cJSON* mem = cJSON_AddObjectToObject(displayCard, "mem");
  if (mem == nullptr) return;
  uint64_t total = 0, local = 0;
  if (IsFailure(GetDisplayMemory(&total, &local))) {
    LogLine("[ERROR] GetDisplayMemory fail\n");
    cJSON_AddStringToObject(mem, "totalMemory", "Unknown");
    cJSON_AddStringToObject(mem, "dedicateMemory", "Unknown");
    return;
  }
  AddByteSizeString(mem, "totalMemory", static_cast<double>(total));
  AddByteSizeString(mem, "dedicateMemory", static_cast<double>(local));
}

int GetDisplayCardInfo(cJSON* displayCard) {
  char name[kAdapterNameSize];
  memset(name, 0, sizeof name);
  cJSON* info = cJSON_AddArrayToObject(displayCard, "info");
  if (info == nullptr) return kFailed;
  int count = 0;
  // The status is not looked at: an index that yields no name ends the list.
  for (uint32_t index = 0; index < kMaxDisplayAdapters; ++index) {
    ReadDisplayAdapterName(index, name);
    if (name[0] == '\0') break;
    cJSON* adapter = AppendNewObject(info);
    if (adapter == nullptr) continue;
    cJSON_AddStringToObject(adapter, "name", name);
    ++count;
  }
  cJSON_AddNumberToObject(displayCard, "count", count);
  AddDisplayMemory(displayCard);
  return 0;
}
