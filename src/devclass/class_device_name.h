// The name of one present device of a setup class, looked up by class name.
#pragma once

#include <windows.h>

// Size of the device-name buffer the lookups fill.
constexpr DWORD kDeviceNameBufferSize = 1000;

// Results: 0 the name is in `name`; -1 no device at this index (also when no
// class is registered under the name or the device list cannot be built);
// -2 the class GUIDs cannot be read; -4 neither a friendly name nor a
// description. For every result but 0, `name` holds the empty text.
int GetClassDeviceName(const char* className, DWORD deviceIndex, char* name);
