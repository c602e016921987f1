#include "fake_devclass_platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <set>

#include "devclass/devclass_platform.h"
#include "fault_injection.h"

namespace {

// A device list holds its own copy of the class's present devices, made when
// it is built, as the platform's does.
struct DeviceList {
  GUID classGuid;
  std::vector<FakeDevice> devices;
};

// What the fake has handed out and not yet been given back. A key remembers
// the class it belongs to.
struct Outstanding {
  std::map<HDEVINFO, DeviceList> deviceLists;
  std::map<HKEY, size_t> keys;
  std::map<void*, size_t> blocks;
  uintptr_t nextHandle = 0x1000;
};

Outstanding& Handed() {
  static Outstanding handed;
  return handed;
}

const FakeDeviceClass* ClassOf(const GUID* guid, size_t* index) {
  if (guid == nullptr) return nullptr;
  const std::vector<FakeDeviceClass>& classes = FakeDevclass().classes;
  for (size_t i = 0; i < classes.size(); ++i) {
    if (IsEqualGUID(classes[i].guid, *guid)) {
      *index = i;
      return &classes[i];
    }
  }
  return nullptr;
}

// Copies text and its terminator into room of `size` bytes, when it fits.
// Registry strings may be stored without their terminator; such a text
// fits a buffer of exactly its length and arrives unterminated.
bool CopyText(const std::string& text, char* out, size_t size, bool registryText = false) {
  size_t bytes = text.size() + (registryText && FakeDevclass().textsStoredUnterminated ? 0 : 1);
  if (out == nullptr || bytes > size) return false;
  memcpy(out, text.c_str(), bytes);
  return true;
}

const DeviceList* ListOf(HDEVINFO list) {
  auto it = Handed().deviceLists.find(list);
  if (it == Handed().deviceLists.end()) {
    ADD_FAILURE() << "a device list the fake never handed out, or one already destroyed";
    return nullptr;
  }
  return &it->second;
}

}  // namespace

FakeDevclassPlatform& FakeDevclass() {
  static FakeDevclassPlatform fake;
  return fake;
}

void ResetFakeDevclass() {
  FakeDevclass() = FakeDevclassPlatform();
  for (const auto& block : Handed().blocks) free(block.first);
  Handed() = Outstanding();
}

GUID FakeGuid(int n) {
  GUID guid = {};
  guid.Data1 = 0x4d36e900u + static_cast<unsigned long>(n);
  guid.Data2 = static_cast<unsigned short>(0xe325 + n);
  guid.Data3 = 0x11ce;
  const unsigned char tail[8] = {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, static_cast<unsigned char>(n)};
  memcpy(guid.Data4, tail, sizeof(tail));
  return guid;
}

namespace devclass_platform {

CONFIGRET CM_Enumerate_Classes(ULONG classIndex, LPGUID classGuid, ULONG flags) {
  if (fakes::ShouldFail("CM_Enumerate_Classes")) return CR_FAILURE;
  EXPECT_EQ(flags, 0u);
  const std::vector<FakeDeviceClass>& classes = FakeDevclass().classes;
  if (classIndex >= classes.size()) return CR_NO_SUCH_VALUE;
  const FakeDeviceClass& entry = classes[classIndex];
  if (entry.enumerateResult == CR_SUCCESS) *classGuid = entry.guid;
  return entry.enumerateResult;
}

BOOL SetupDiClassNameFromGuidA(const GUID* classGuid, PSTR className, DWORD classNameSize, PDWORD requiredSize) {
  if (fakes::ShouldFail("SetupDiClassNameFromGuidA")) {
    SetLastError(ERROR_INVALID_CLASS);
    return FALSE;
  }
  size_t index = 0;
  const FakeDeviceClass* entry = ClassOf(classGuid, &index);
  if (entry == nullptr) {
    SetLastError(ERROR_INVALID_CLASS);
    return FALSE;
  }
  if (requiredSize != nullptr) *requiredSize = static_cast<DWORD>(entry->name.size() + 1);
  if (!CopyText(entry->name, className, classNameSize)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return TRUE;
}

BOOL SetupDiClassGuidsFromNameA(PCSTR className, LPGUID classGuidList, DWORD classGuidListSize, PDWORD requiredSize) {
  if (fakes::ShouldFail("SetupDiClassGuidsFromNameA")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<GUID> matches;
  for (const FakeDeviceClass& entry : FakeDevclass().classes) {
    if (_stricmp(entry.name.c_str(), className) == 0) matches.push_back(entry.guid);
  }
  *requiredSize = static_cast<DWORD>(matches.size());
  if (matches.size() > classGuidListSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto block = Handed().blocks.find(classGuidList);
  if (!matches.empty() && (block == Handed().blocks.end() || block->second < matches.size() * sizeof(GUID))) {
    ADD_FAILURE() << "SetupDiClassGuidsFromNameA given room that is not a block of " << matches.size() << " GUIDs";
    return FALSE;
  }
  for (size_t i = 0; i < matches.size(); ++i) classGuidList[i] = matches[i];
  return TRUE;
}

HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HWND parent, DWORD flags) {
  if (fakes::ShouldFail("SetupDiGetClassDevsA")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  EXPECT_EQ(enumerator, nullptr);
  EXPECT_EQ(parent, nullptr);
  EXPECT_EQ(flags, static_cast<DWORD>(DIGCF_PRESENT));
  size_t index = 0;
  const FakeDeviceClass* entry = ClassOf(classGuid, &index);
  if (entry == nullptr || !entry->canListDevices) {
    SetLastError(ERROR_INVALID_CLASS);
    return INVALID_HANDLE_VALUE;
  }
  HDEVINFO list = reinterpret_cast<HDEVINFO>(Handed().nextHandle += 4);
  Handed().deviceLists[list] = DeviceList{entry->guid, entry->devices};
  fakes::Acquired("devinfo");
  return list;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO deviceList, DWORD memberIndex, PSP_DEVINFO_DATA deviceInfoData) {
  if (fakes::ShouldFail("SetupDiEnumDeviceInfo")) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const DeviceList* entry = ListOf(deviceList);
  if (entry == nullptr) return FALSE;
  if (deviceInfoData == nullptr || deviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)) {
    ADD_FAILURE() << "SP_DEVINFO_DATA without its size";
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  if (memberIndex >= entry->devices.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  deviceInfoData->ClassGuid = entry->classGuid;
  deviceInfoData->DevInst = memberIndex + 1;
  deviceInfoData->Reserved = 0;
  return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO deviceList, PSP_DEVINFO_DATA deviceInfoData, DWORD property,
                                       PDWORD propertyRegDataType, PBYTE propertyBuffer, DWORD propertyBufferSize,
                                       PDWORD requiredSize) {
  if (fakes::ShouldFail("SetupDiGetDeviceRegistryPropertyA")) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  const DeviceList* entry = ListOf(deviceList);
  if (entry == nullptr || deviceInfoData == nullptr || deviceInfoData->DevInst == 0 ||
      deviceInfoData->DevInst > entry->devices.size()) {
    ADD_FAILURE() << "a property asked of a device the list never gave";
    return FALSE;
  }
  const FakeDevice& device = entry->devices[deviceInfoData->DevInst - 1];
  const std::optional<std::string>* value = nullptr;
  if (property == SPDRP_FRIENDLYNAME) value = &device.friendlyName;
  if (property == SPDRP_DEVICEDESC) value = &device.description;
  if (value == nullptr || !value->has_value()) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  if (propertyRegDataType != nullptr) *propertyRegDataType = REG_SZ;
  if (requiredSize != nullptr) *requiredSize = static_cast<DWORD>((*value)->size() + 1);
  if (!CopyText(**value, reinterpret_cast<char*>(propertyBuffer), propertyBufferSize, true)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO deviceList) {
  bool known = ListOf(deviceList) != nullptr;
  if (fakes::ShouldFail("SetupDiDestroyDeviceInfoList") || !known) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Handed().deviceLists.erase(deviceList);
  fakes::Released("devinfo");
  return TRUE;
}

HKEY SetupDiOpenClassRegKeyExA(const GUID* classGuid, REGSAM samDesired, DWORD flags, PCSTR machineName,
                               PVOID reserved) {
  if (fakes::ShouldFail("SetupDiOpenClassRegKeyExA")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
  }
  EXPECT_EQ(samDesired, static_cast<REGSAM>(MAXIMUM_ALLOWED));
  EXPECT_EQ(flags, static_cast<DWORD>(DIOCR_INSTALLER));
  EXPECT_EQ(machineName, nullptr);
  EXPECT_EQ(reserved, nullptr);
  size_t index = 0;
  const FakeDeviceClass* entry = ClassOf(classGuid, &index);
  if (entry == nullptr || !entry->hasInstallerKey) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
  }
  HKEY key = reinterpret_cast<HKEY>(Handed().nextHandle += 4);
  Handed().keys[key] = index;
  fakes::Acquired("hkey");
  return key;
}

LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG dataSize) {
  if (fakes::ShouldFail("RegQueryValueA")) return ERROR_ACCESS_DENIED;
  auto it = Handed().keys.find(key);
  if (it == Handed().keys.end()) {
    ADD_FAILURE() << "RegQueryValueA on a key the fake never opened, or one already closed";
    return ERROR_INVALID_HANDLE;
  }
  EXPECT_EQ(subKey, nullptr);
  const std::optional<std::string>& description = FakeDevclass().classes[it->second].description;
  if (!description.has_value()) return ERROR_FILE_NOT_FOUND;
  LONG room = *dataSize;
  *dataSize = static_cast<LONG>(description->size() + 1);
  if (data == nullptr) return ERROR_SUCCESS;
  return CopyText(*description, data, room < 0 ? 0 : static_cast<size_t>(room), true) ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

LONG RegCloseKey(HKEY key) {
  if (Handed().keys.erase(key) == 0) {
    ADD_FAILURE() << "RegCloseKey of a key the fake never opened, or one already closed";
    return ERROR_INVALID_HANDLE;
  }
  fakes::Released("hkey");
  return fakes::ShouldFail("RegCloseKey") ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
}

int StringFromGUID2(const GUID& guid, wchar_t* text, int textUnits) {
  if (fakes::ShouldFail("StringFromGUID2")) return 0;
  wchar_t formatted[64];
  _snwprintf(formatted, 64, L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
             guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
             guid.Data4[7]);
  formatted[63] = L'\0';
  int units = static_cast<int>(wcslen(formatted)) + 1;
  if (text == nullptr || textUnits < units) return 0;
  wmemcpy(text, formatted, units);
  return units;
}

void* malloc(size_t size) {
  if (fakes::ShouldFail("devclass_platform::malloc")) return nullptr;
  void* block = ::malloc(size);
  if (block == nullptr) return nullptr;
  Handed().blocks[block] = size;
  fakes::Acquired("block");
  return block;
}

void free(void* block) {
  if (block == nullptr) return;
  if (Handed().blocks.erase(block) == 0) {
    ADD_FAILURE() << "free of a block the fake never handed out";
    return;
  }
  fakes::Released("block");
  ::free(block);
}

}  // namespace devclass_platform
