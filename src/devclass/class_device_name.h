// The name of one present device of a setup class, looked up by class name.
#pragma once

#include <windows.h>

// Size of the device-name buffer the lookups fill.
constexpr DWORD kDeviceNameBufferSize = 1000;

// Why GetClassDeviceName found no name.
constexpr int kNoSuchDevice = -1;  // also: no class of the name, or no device list
constexpr int kClassGuidsUnreadable = -2;
constexpr int kNoDeviceName = -4;  // neither a friendly name nor a description

// Results: 0 the name is in `name`, or one of the reasons above. For every
// result but 0, `name` holds the empty text.
int GetClassDeviceName(const char* className, DWORD deviceIndex, char* name);
