// The "coreDevice" section: fixed disks, the processor and memory.
#pragma once

struct cJSON;

int GetCoreDeviceInfo(cJSON* section);

// The parts of the section, each filling its own object; 0 or -1.
int GetDiskInfo(cJSON* disk);
int GetCPUInfo(cJSON* cpu);
int GetMemInfo(cJSON* mem);

// Appends the entry of the fixed drive at `root` ("C:\") to `info`.
int FillDriveEntry(cJSON* info, const char* root);
