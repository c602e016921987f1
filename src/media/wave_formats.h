// The standard wave formats a device supports, as report texts.
#pragma once

#include <windows.h>

struct cJSON;

// Appends the text of every standard format whose bit is set in `formats`
// (dwFormats of the wave capabilities), in the order of the format table:
// 0, or -1 when the array is missing.
int AppendWaveFormats(cJSON* array, DWORD formats);
