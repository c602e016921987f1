#include "devclass/devclass_platform.h"

#include <objbase.h>

#include <cstdlib>

namespace devclass_platform {

CONFIGRET CM_Enumerate_Classes(ULONG classIndex, LPGUID classGuid, ULONG flags) {
  return ::CM_Enumerate_Classes(classIndex, classGuid, flags);
}

BOOL SetupDiClassNameFromGuidA(const GUID* classGuid, PSTR className, DWORD classNameSize, PDWORD requiredSize) {
  return ::SetupDiClassNameFromGuidA(classGuid, className, classNameSize, requiredSize);
}

BOOL SetupDiClassGuidsFromNameA(PCSTR className, LPGUID classGuidList, DWORD classGuidListSize, PDWORD requiredSize) {
  return ::SetupDiClassGuidsFromNameA(className, classGuidList, classGuidListSize, requiredSize);
}

HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HWND parent, DWORD flags) {
  return ::SetupDiGetClassDevsA(classGuid, enumerator, parent, flags);
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO deviceList, DWORD memberIndex, PSP_DEVINFO_DATA deviceInfoData) {
  return ::SetupDiEnumDeviceInfo(deviceList, memberIndex, deviceInfoData);
}

BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO deviceList, PSP_DEVINFO_DATA deviceInfoData, DWORD property,
                                       PDWORD propertyRegDataType, PBYTE propertyBuffer, DWORD propertyBufferSize,
                                       PDWORD requiredSize) {
  return ::SetupDiGetDeviceRegistryPropertyA(deviceList, deviceInfoData, property, propertyRegDataType, propertyBuffer,
                                             propertyBufferSize, requiredSize);
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO deviceList) { return ::SetupDiDestroyDeviceInfoList(deviceList); }

HKEY SetupDiOpenClassRegKeyExA(const GUID* classGuid, REGSAM samDesired, DWORD flags, PCSTR machineName,
                               PVOID reserved) {
  return ::SetupDiOpenClassRegKeyExA(classGuid, samDesired, flags, machineName, reserved);
}

LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG dataSize) {
  return ::RegQueryValueA(key, subKey, data, dataSize);
}

LONG RegCloseKey(HKEY key) { return ::RegCloseKey(key); }

int StringFromGUID2(const GUID& guid, wchar_t* text, int textUnits) { return ::StringFromGUID2(guid, text, textUnits); }

void* malloc(size_t size) { return std::malloc(size); }

void free(void* block) { std::free(block); }

}  // namespace devclass_platform
