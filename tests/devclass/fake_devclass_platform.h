// The fake of the device class seam (configuration manager, setup API,
// class registry keys, GUID text): a machine of setup classes the test lays
// out. Every operation asks fakes::ShouldFail with its platform name first;
// device lists count as "devinfo" and registry keys as "hkey".
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

struct FakeDevice {
  std::optional<std::string> friendlyName;  // SPDRP_FRIENDLYNAME
  std::optional<std::string> description;  // SPDRP_DEVICEDESC
};

struct FakeDeviceClass {
  GUID guid = {};
  std::string name;  // what SetupDiClassNameFromGuidA gives
  DWORD enumerateResult = 0;  // CM_Enumerate_Classes at this index (CR_SUCCESS)
  bool canListDevices = true;  // SetupDiGetClassDevsA succeeds
  bool hasInstallerKey = true;  // SetupDiOpenClassRegKeyExA succeeds
  std::optional<std::string> description;  // the key's default value; none when absent
  std::vector<FakeDevice> devices;  // present devices, in enumeration order
};

struct FakeDevclassPlatform {
  // In class-index order. SetupDiClassGuidsFromNameA answers a name with the
  // GUIDs of every class of that name, in this order.
  std::vector<FakeDeviceClass> classes;
  // Property and description texts stored without their terminating NUL,
  // as the registry allows for REG_SZ data.
  bool textsStoredUnterminated = false;
};

FakeDevclassPlatform& FakeDevclass();
void ResetFakeDevclass();

// A GUID whose fields are derived from n, for building classes quickly.
GUID FakeGuid(int n);
