#include "placeholder_choice.h"

namespace {

std::string SixOf(const unsigned char* b) { return std::string(reinterpret_cast<const char*>(b), 6); }

}  // namespace

void AvoidAddress(RunPlaceholders* run, const NetAddress& address) {
  run->avoided.insert(AddressKey(address));
  unsigned char mac[6];
  if (HardwareAddressOf(address, mac)) AvoidHardware(run, SixOf(mac));
}

void AvoidHardware(RunPlaceholders* run, const std::string& octets) { run->hardwareAvoided.insert(octets); }

void HardwareStandIn(int number, unsigned char octets[6]) {
  const unsigned char standIn[6] = {
      0x02, 0, 0, 0, static_cast<unsigned char>((number >> 8) & 0xff), static_cast<unsigned char>(number & 0xff)};
  for (int i = 0; i < 6; ++i) octets[i] = standIn[i];
}

int HardwareNumber(RunPlaceholders* run, const std::string& octets) {
  auto it = run->hardware.find(octets);
  if (it != run->hardware.end()) return it->second;
  unsigned char standIn[6];
  do HardwareStandIn(++run->lastHardware, standIn);
  while (run->hardwareAvoided.count(SixOf(standIn)));
  run->hardware[octets] = run->lastHardware;
  return run->lastHardware;
}

NetAddress AddressPlaceholder(RunPlaceholders* run, const NetAddress& address) {
  const std::string key = AddressKey(address);
  auto it = run->addresses.find(key);
  if (it != run->addresses.end()) return it->second;
  unsigned char mac[6];
  NetAddress placeholder;
  bool placed = false;
  if (HardwareAddressOf(address, mac)) {
    // The hardware address's number in the identifier; the 8th byte tells
    // apart two addresses of one range formed from it. When its 256 values
    // are spent, the address is numbered as any other of its range.
    const int hardware = HardwareNumber(run, SixOf(mac));
    int& ordinal = run->lastNumber[AddressKey(HardwarePlaceholderAddress(address, hardware, 0)) + "#hw"];
    while (!placed && ordinal <= 255) {
      placeholder = HardwarePlaceholderAddress(address, hardware, ordinal++);
      placed = !run->avoided.count(AddressKey(placeholder)) && !run->given.count(AddressKey(placeholder));
    }
  }
  if (!placed) {
    int& number = run->lastNumber[AddressKey(PlaceholderAddress(address, 0))];
    do placeholder = PlaceholderAddress(address, ++number);
    while (run->avoided.count(AddressKey(placeholder)) || run->given.count(AddressKey(placeholder)));
  }
  run->addresses[key] = placeholder;
  run->given.insert(AddressKey(placeholder));
  return placeholder;
}
