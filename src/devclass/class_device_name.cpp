#include "devclass/class_device_name.h"

#include "devclass/devclass_platform.h"

#include <cstring>

#include "query/ansi_characters.h"

// cbSize must be the figure of the process: 28 bytes in 32-bit processes, 32
// in 64-bit ones (Reserved is a ULONG_PTR), or SetupAPI refuses the record.
static_assert(sizeof(SP_DEVINFO_DATA) == (sizeof(void*) == 8 ? 32 : 28), "SP_DEVINFO_DATA");

namespace {

// Friendly name first, else the device description, straight into `name`.
// A registry text may be stored without its terminator: the buffer starts
// zeroed, and a text that fills it is cut at the last character boundary
// that leaves room for one.
bool ReadDeviceProperty(HDEVINFO list, SP_DEVINFO_DATA* device, DWORD property, char* name) {
  memset(name, 0, kDeviceNameBufferSize);
  if (!devclass_platform::SetupDiGetDeviceRegistryPropertyA(
          list, device, property, nullptr, reinterpret_cast<PBYTE>(name), kDeviceNameBufferSize, nullptr))
    return false;
  TerminateAnsiText(name, kDeviceNameBufferSize);
  return true;
}

// The present devices of the first class registered under the name, or
// INVALID_HANDLE_VALUE. *result says why there is no list: kNoSuchDevice
// when no class has the name, kClassGuidsUnreadable when the GUIDs cannot be
// read.
HDEVINFO PresentDevicesOfClass(const char* className, int* result) {
  DWORD count = 0;
  devclass_platform::SetupDiClassGuidsFromNameA(className, nullptr, 0, &count);
  if (count == 0) {
    *result = kNoSuchDevice;
    return INVALID_HANDLE_VALUE;
  }
  GUID* guids = static_cast<GUID*>(devclass_platform::malloc(count * sizeof(GUID)));
  DWORD found = 0;
  if (guids == nullptr || !devclass_platform::SetupDiClassGuidsFromNameA(className, guids, count, &found) ||
      found == 0) {
    devclass_platform::free(guids);
    *result = kClassGuidsUnreadable;
    return INVALID_HANDLE_VALUE;
  }
  HDEVINFO list = devclass_platform::SetupDiGetClassDevsA(&guids[0], nullptr, nullptr, DIGCF_PRESENT);
  devclass_platform::free(guids);
  *result = kNoSuchDevice;
  return list;
}

}  // namespace

int GetClassDeviceName(const char* className, DWORD deviceIndex, char* name) {
  int result = 0;
  HDEVINFO list = PresentDevicesOfClass(className, &result);
  if (list == INVALID_HANDLE_VALUE) {
    name[0] = '\0';
    return result;
  }
  SP_DEVINFO_DATA device = {};
  device.cbSize = sizeof(device);
  if (!devclass_platform::SetupDiEnumDeviceInfo(list, deviceIndex, &device)) {
    result = kNoSuchDevice;
  } else if (!ReadDeviceProperty(list, &device, SPDRP_FRIENDLYNAME, name) &&
             !ReadDeviceProperty(list, &device, SPDRP_DEVICEDESC, name)) {
    result = kNoDeviceName;
  } else {
    result = 0;
  }
  devclass_platform::SetupDiDestroyDeviceInfoList(list);
  if (result != 0) name[0] = '\0';
  return result;
}
