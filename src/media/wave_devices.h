// Wave devices by number through the legacy wave API: the device lists of
// the legacy path and the capabilities that the Core Audio path borrows.
#pragma once

#include <windows.h>

struct cJSON;

// Adds "count" to the direction's object and one device object per wave
// device to `list`: "name", "wChannels" and "dwFormats", or "Unknown", 0 and
// [] for a device whose capabilities cannot be read. 0, or -1 when either
// argument is missing.
int AudioPlayoutWaveWin(cJSON* playout, cJSON* list);
int AudioRecordingWaveWin(cJSON* recording, cJSON* list);

// Adds "wChannels" and "dwFormats" of wave device `device` to `object`: 0,
// or -1 when its capabilities cannot be read (nothing is added).
int AppendWaveOutCaps(UINT device, cJSON* object);
int AppendWaveInCaps(UINT device, cJSON* object);
