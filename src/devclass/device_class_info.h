// One device setup class, read by its index in the configuration manager's
// class list.
#pragma once

#include <windows.h>

// Sizes of the class-name and description buffers the reader fills.
constexpr DWORD kClassNameBufferSize = 1000;
constexpr DWORD kClassDescriptionBufferSize = 1000;

// Results: 0 the class was read and `usable` says whether its present
// devices can be listed and its installer key opened (only then are
// `className`, `classGuid` and `description` filled); -1 no class at this
// index (end of the list); -2 invalid data at this index; -3 any other
// configuration manager error; -4 the class name cannot be read.
int GetDeviceClassInfo(ULONG classIndex, char* className, GUID* classGuid, char* description, bool* usable);
