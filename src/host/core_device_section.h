// The "coreDevice" section: fixed disks, the processor and memory.
#pragma once

struct cJSON;

int GetCoreDeviceInfo(cJSON* section);

// The parts of the section, each filling its own object; 0 or -1. The disks
// have theirs in host/disk_info.h.
int GetCPUInfo(cJSON* cpu);
int GetMemInfo(cJSON* mem);
