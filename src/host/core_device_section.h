// The "coreDevice" section: fixed disks, the processor and memory.
#pragma once

struct cJSON;

int GetCoreDeviceInfo(cJSON* section);

// The parts of the section, each filling its own object; 0 or -1.
int GetDiskInfo(cJSON* disk);
int GetCPUInfo(cJSON* cpu);
int GetMemInfo(cJSON* mem);

// FillDriveEntry's answer for a fixed drive whose space cannot be read (a
// BitLocker-locked volume, a RAW partition with a letter, a root the caller
// may not list): it is left out of the list and its log line written.
constexpr int kDriveLeftOut = 1;

// Appends the entry of the fixed drive at `root` ("C:\") to `info`: 0, or
// kDriveLeftOut, or -1 when the entry cannot be created.
int FillDriveEntry(cJSON* info, const char* root);
