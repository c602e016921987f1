#include "devclass/device_class_inventory.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "cJSON.h"
#include "devclass/class_device_name.h"
#include "devclass/class_entry.h"
#include "devclass/device_class_info.h"
#include "query/clock_difference.h"
#include "query/query_platform.h"
#include "query/shortenable_lists.h"

namespace {

bool TimeLimitPassed(clock_t queryStart) {
  return ClockDifferenceMs(query_platform::Clock(), queryStart) > QUERY_TIME_LIMIT_MS;
}

// A report too long for the result buffer keeps the first names of its
// largest classes; the log names the class by its GUID.
void OfferForShortening(cJSON* devices, cJSON* list) {
  const cJSON* entry = cJSON_GetArrayItem(devices, cJSON_GetArraySize(devices) - 1);
  const char* guid = cJSON_GetStringValue(cJSON_GetObjectItem(entry, "guid"));
  char what[kListWhatSize];
  _snprintf(what, sizeof what, "device names of class %s", guid != nullptr ? guid : "{}");
  what[sizeof what - 1] = '\0';
  OfferList(list, nullptr, what);
}

// Adds the class's entry when its first present device has a name, then the
// names of the devices after it. Returns kDevicesTimedOut when the limit passes
// between two device lookups, else 0.
int ListClass(cJSON* devices, const char* className, const char* description, const GUID& classGuid,
              char (&deviceName)[kDeviceNameBufferSize], clock_t queryStart) {
  memset(deviceName, 0, sizeof deviceName);
  GetClassDeviceName(className, 0, deviceName);
  if (deviceName[0] == '\0') return 0;
  cJSON* list = AddClassEntry(devices, className, description, &classGuid);
  if (list == nullptr) return 0;
  cJSON_AddItemToArray(list, cJSON_CreateString(deviceName));

  // Every result but 0 leaves the buffer empty; the reasons but
  // kNoSuchDevice skip one device.
  for (DWORD index = 1;; ++index) {
    if (TimeLimitPassed(queryStart)) return kDevicesTimedOut;
    int result = GetClassDeviceName(className, index, deviceName);
    if (deviceName[0] != '\0') cJSON_AddItemToArray(list, cJSON_CreateString(deviceName));
    if (result == kNoSuchDevice) {
      OfferForShortening(devices, list);
      return 0;
    }
  }
}

}  // namespace

int GetAllDeviceInfo(cJSON* devices, clock_t queryStart) {
  char className[kClassNameBufferSize];
  char description[kClassDescriptionBufferSize];
  char deviceName[kDeviceNameBufferSize];
  GUID classGuid;
  for (ULONG classIndex = 0;; ++classIndex) {
    bool usable = false;
    int result = GetDeviceClassInfo(classIndex, className, &classGuid, description, &usable);
    if (result == kEndOfClassList) {
      // A report too long for the result buffer keeps the first classes.
      OfferList(devices, nullptr, "device classes");
      return 0;
    }
    if (result == 0 && usable &&
        ListClass(devices, className, description, classGuid, deviceName, queryStart) == kDevicesTimedOut) {
      return kDevicesTimedOut;
    }
    if (TimeLimitPassed(queryStart)) return kDevicesTimedOut;
  }
}
