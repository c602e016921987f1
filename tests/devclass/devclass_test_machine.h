// Builders for the machine the device class fake pretends to be.
#pragma once

#include <windows.h>
#include <cfgmgr32.h>

#include <string>
#include <vector>

#include "fake_devclass_platform.h"

// A device known by its friendly name, by its description only, or by neither.
FakeDevice Friendly(const std::string& name);
FakeDevice Described(const std::string& description);
FakeDevice Nameless();

// Appends a class with the GUID FakeGuid(its position + 1), the description
// "<name> devices" and the given present devices.
FakeDeviceClass& AddClass(const std::string& name, std::vector<FakeDevice> devices);

// The registry form of FakeGuid(n), as the platform's own StringFromGUID2
// writes it.
std::string FakeGuidText(int n);
