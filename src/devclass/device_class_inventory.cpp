#include "devclass/device_class_inventory.h"

// Not collected yet.
int GetAllDeviceInfo(cJSON*, clock_t) { return -2; }
