// Part of the third step of --redact: hardware addresses written in a text,
// in every spelling the host knows. The viewer marks the stand-ins in the
// spellings SpelledHardware writes: viewer/src/redacted.js.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

enum class HardwareSpelling {
  kOctets,  // 52:54:3c:4d:5e:6f, 52-54-3C-4D-5E-6F, 52-54:3c-4d:5e-6f (written with its first separator),
            // and a known one 52 54 3c 4d 5e 6f or 52.54.3c.4d.5e.6f
  kEui64,  // 52:54:3c:ff:fe:4d:5e:6f, the 8-octet form
  kModifiedEui64,  // 50:54:3c:ff:fe:4d:5e:6f, its universal/local bit inverted
  kIdentifier,  // 5054:3cff:fe4d:5e6f, an IPv6 interface identifier alone
  kBare,  // 52543c4d5e6f
  kDotted,  // 5254.3c4d.5e6f, 5254-3c4d-5e6f
  kHalves,  // 52543c-4d5e6f, two groups of six
};

struct HardwareFind {
  size_t start;
  size_t end;
  std::string octets;  // the six octets of the hardware address
  HardwareSpelling spelling;
  wchar_t separator;  // ':', '-', ' ' or '.' of the octet forms (the first), '.' or '-' of the dotted one
  bool upper;  // written in upper-case hex
};

// A hardware address as the sets of known and replaced ones hold it: its
// six octets as bytes.
std::string SixOf(const unsigned char* b);

// Every hardware address of `text`: any in the octet (one separator or ':'
// and '-' mixed), 8-octet and identifier forms (which no other text has),
// and those in `known` (six octets each) also bare, in three groups of
// four (dotted or dashed), in two of six and as octets apart by spaces or
// dots. No hex digit, and no separator with more octets,
// touches a find.
void FindHardwareAddresses(const std::wstring& text, const std::set<std::string>& known,
                           std::vector<HardwareFind>* found);

// The text of six octets (the stand-in of hardware address `number`:
// 02-00-00-00-HH-LL) in the spelling of `as`.
std::wstring SpelledHardware(const unsigned char octets[6], const HardwareFind& as);
