// One device setup class, read by its index in the configuration manager's
// class list.
#pragma once

#include <windows.h>

// Sizes of the class-name and description buffers the reader fills.
constexpr DWORD kClassNameBufferSize = 1000;
constexpr DWORD kClassDescriptionBufferSize = 1000;

// Why GetDeviceClassInfo read no class at an index.
constexpr int kEndOfClassList = -1;
constexpr int kInvalidClassData = -2;  // the configuration manager's CR_INVALID_DATA
constexpr int kClassListError = -3;  // any other configuration manager error
constexpr int kClassNameUnreadable = -4;

// Results: 0 the class was read and `usable` says whether its present
// devices can be listed and its installer key opened (only then are
// `className`, `classGuid` and `description` filled), or one of the reasons
// above.
int GetDeviceClassInfo(ULONG classIndex, char* className, GUID* classGuid, char* description, bool* usable);
