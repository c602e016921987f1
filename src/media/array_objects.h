// Device and adapter objects appended to the lists of the media section.
#pragma once

#include "cJSON.h"

// A new empty object appended to `array`, or null when it cannot be created
// or appended (nothing is then left over).
inline cJSON* AppendNewObject(cJSON* array) {
  cJSON* object = cJSON_CreateObject();
  if (cJSON_AddItemToArray(array, object)) return object;
  cJSON_Delete(object);
  return nullptr;
}
