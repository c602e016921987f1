// The "disk" part of the "coreDevice" section: the fixed drives and their space.
#pragma once

struct cJSON;

// Fills `disk` with the fixed drives; 0 or -1.
int GetDiskInfo(cJSON* disk);

// FillDriveEntry's answer for a fixed drive whose space cannot be read (a
// BitLocker-locked volume, a RAW partition with a letter, a root the caller
// may not list): it is left out of the list and its log line written.
constexpr int kDriveLeftOut = 1;

// Appends the entry of the fixed drive at `root` ("C:\") to `info`: 0, or
// kDriveLeftOut, or -1 when the entry cannot be created.
int FillDriveEntry(cJSON* info, const char* root);
