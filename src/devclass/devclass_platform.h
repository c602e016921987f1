// The device class seam: configuration manager, setup API, the class
// installer keys and GUID text. The DLL links devclass_platform_win32.cpp;
// tests link a fake.
#pragma once

#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>

#include <cstddef>

namespace devclass_platform {

CONFIGRET CM_Enumerate_Classes(ULONG classIndex, LPGUID classGuid, ULONG flags);
BOOL SetupDiClassNameFromGuidA(const GUID* classGuid, PSTR className, DWORD classNameSize, PDWORD requiredSize);
BOOL SetupDiClassGuidsFromNameA(PCSTR className, LPGUID classGuidList, DWORD classGuidListSize, PDWORD requiredSize);
HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HWND parent, DWORD flags);
BOOL SetupDiEnumDeviceInfo(HDEVINFO deviceList, DWORD memberIndex, PSP_DEVINFO_DATA deviceInfoData);
BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO deviceList, PSP_DEVINFO_DATA deviceInfoData, DWORD property,
                                       PDWORD propertyRegDataType, PBYTE propertyBuffer, DWORD propertyBufferSize,
                                       PDWORD requiredSize);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO deviceList);
HKEY SetupDiOpenClassRegKeyExA(const GUID* classGuid, REGSAM samDesired, DWORD flags, PCSTR machineName,
                               PVOID reserved);
LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG dataSize);
LONG RegCloseKey(HKEY key);
int StringFromGUID2(const GUID& guid, wchar_t* text, int textUnits);

// The runtime's malloc and free, for the room of a class's GUID list.
void* malloc(size_t size);
void free(void* block);

}  // namespace devclass_platform
