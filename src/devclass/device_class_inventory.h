// The "devices" section: device setup classes with their present devices.
#pragma once

#include <ctime>

#include "query/status.h"

struct cJSON;

// The inventory gives up once more than this has passed since the query began.
constexpr int QUERY_TIME_LIMIT_MS = 28000;

// 0 when the class list was walked to its end, kDevicesTimedOut when the
// time limit passed.
int GetAllDeviceInfo(cJSON* devices, clock_t queryStart);
