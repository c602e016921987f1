#include "devclass_test_machine.h"

#include <objbase.h>

#include "report_text.h"

FakeDevice Friendly(const std::string& name) { return FakeDevice{name, name + " (description)"}; }

FakeDevice Described(const std::string& description) { return FakeDevice{std::nullopt, description}; }

FakeDevice Nameless() { return FakeDevice{}; }

FakeDeviceClass& AddClass(const std::string& name, std::vector<FakeDevice> devices) {
  std::vector<FakeDeviceClass>& classes = FakeDevclass().classes;
  FakeDeviceClass entry;
  entry.guid = FakeGuid(static_cast<int>(classes.size()) + 1);
  entry.name = name;
  entry.description = name + " devices";
  entry.devices = std::move(devices);
  classes.push_back(std::move(entry));
  return classes.back();
}

std::string FakeGuidText(int n) {
  wchar_t text[48] = {};
  ::StringFromGUID2(FakeGuid(n), text, 48);
  return ToAnsi(text);
}
