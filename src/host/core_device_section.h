// The "coreDevice" section: fixed disks, the processor and memory.
#pragma once

struct cJSON;

int GetCoreDeviceInfo(cJSON* section);
