#include "host/core_device_section.h"

// Not collected yet.
int GetCoreDeviceInfo(cJSON*) { return -1; }
