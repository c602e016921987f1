#include "devclass/device_class_info.h"

#include <cstring>

#include "devclass/devclass_platform.h"
#include "query/ansi_characters.h"

namespace {

// The installer key's default value, or the empty text when it cannot be
// read (absent, not a string, or longer than the buffer).
void ReadClassDescription(HKEY key, char* description) {
  LONG size = kClassDescriptionBufferSize;
  // The value may be stored without its terminator: the buffer starts zeroed,
  // and a value that fills it is cut at the last character boundary that
  // leaves room for one.
  memset(description, 0, kClassDescriptionBufferSize);
  if (devclass_platform::RegQueryValueA(key, nullptr, description, &size) != ERROR_SUCCESS) description[0] = '\0';
  TerminateAnsiText(description, kClassDescriptionBufferSize);
}

}  // namespace

int GetDeviceClassInfo(ULONG classIndex, char* className, GUID* classGuid, char* description, bool* usable) {
  *usable = false;
  GUID guid = {};
  CONFIGRET enumerated = devclass_platform::CM_Enumerate_Classes(classIndex, &guid, 0);
  if (enumerated == CR_NO_SUCH_VALUE) return kEndOfClassList;
  if (enumerated == CR_INVALID_DATA) return kInvalidClassData;
  if (enumerated != CR_SUCCESS) return kClassListError;

  char name[kClassNameBufferSize];
  DWORD required = 0;
  if (!devclass_platform::SetupDiClassNameFromGuidA(&guid, name, kClassNameBufferSize, &required))
    return kClassNameUnreadable;

  // The device list only proves that the class can be enumerated.
  HDEVINFO devices = devclass_platform::SetupDiGetClassDevsA(&guid, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) return 0;
  HKEY key = devclass_platform::SetupDiOpenClassRegKeyExA(&guid, MAXIMUM_ALLOWED, DIOCR_INSTALLER, nullptr, nullptr);
  if (key == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) {
    devclass_platform::SetupDiDestroyDeviceInfoList(devices);
    return 0;
  }
  ReadClassDescription(key, description);
  devclass_platform::SetupDiDestroyDeviceInfoList(devices);

  size_t length = AnsiFitLength(name, kClassNameBufferSize - 1);
  memcpy(className, name, length);
  className[length] = '\0';
  *classGuid = guid;
  *usable = true;
  devclass_platform::RegCloseKey(key);
  return 0;
}
