// The fourth step of --redact: the placeholders of one run of the host. A
// network or hardware address gets its number the first time it is
// replaced and keeps it in every later report of the run and in every
// spelling; no number is given whose placeholder is an address or a
// hardware address the run has seen standing in a report or knows.
#pragma once

#include <map>
#include <set>
#include <string>

#include "net_address.h"

struct RunPlaceholders {
  std::map<std::string, NetAddress> addresses;  // AddressKey of an address -> its placeholder
  std::set<std::string> given;  // AddressKey of every placeholder given
  std::set<std::string> avoided;  // AddressKey of addresses no placeholder may be (AvoidAddress)
  std::map<std::string, int> lastNumber;  // placeholder series -> last number given
  std::map<std::string, int> hardware;  // six octets -> number
  std::set<std::string> hardwareAvoided;  // six octets no stand-in may be (AvoidHardware)
  int lastHardware = 0;
};

// No placeholder is `address` (one the run has seen or knows), nor its
// hardware address's stand-in where its identifier carries one.
void AvoidAddress(RunPlaceholders* run, const NetAddress& address);

// No stand-in is `octets` (six, a hardware address the run has seen or knows).
void AvoidHardware(RunPlaceholders* run, const std::string& octets);

// The placeholder of `address` (a replaced one), given now if it has none.
NetAddress AddressPlaceholder(RunPlaceholders* run, const NetAddress& address);

// The number of a hardware address, given now if it has none.
int HardwareNumber(RunPlaceholders* run, const std::string& octets);

// The stand-in of hardware address number `number`: 02:00:00:00:HH:LL.
void HardwareStandIn(int number, unsigned char octets[6]);
