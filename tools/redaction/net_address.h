// Network addresses for vantrel-query --redact: an address text read into
// its bytes, its range told, and a placeholder address that keeps what an
// engineer reads from the address (family, range, IPv6 scope, whether the
// interface identifier came from a hardware address) and loses the rest.
// The viewer reads the same scheme back: viewer/src/redacted.js.
#pragma once

#include <cstddef>
#include <string>

struct NetAddress {
  int family = 0;  // 4 or 6
  unsigned char bytes[16] = {};
};

enum class AddressRange {
  kUnspecified,  // 0.0.0.0, ::
  kLoopback,  // 127.0.0.0/8, ::1
  kLinkLocal,  // 169.254.0.0/16, fe80::/10
  kPrivate,  // 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16
  kShared,  // 100.64.0.0/10
  kPublic,  // every other IPv4 address
  kSiteLocal,  // fec0::/10 (deprecated, still seen)
  kUniqueLocal,  // fc00::/7
  kMulticast,  // ff00::/8
  kGlobal,  // every other IPv6 address
};

// Reads an IPv4 address (four decimal parts) or an IPv6 address (hex groups,
// "::" once, an IPv4 tail allowed), nothing before or after it.
bool ParseAddressText(const wchar_t* text, size_t length, NetAddress* address);

// The report's form: IPv4 dotted, IPv6 as eight lower-case groups (the
// library's own FormatIPv4Address / FormatIPv6Address).
std::string AddressText(const NetAddress& address);

// The bytes of an address as a map key: its family and bytes.
std::string AddressKey(const NetAddress& address);

AddressRange RangeOf(const NetAddress& address);

// Loopback and unspecified addresses name no machine: they stay.
bool IsKeptAddress(const NetAddress& address);

// An address written in a text that the report does not list stays when it
// names no machine either: loopback, unspecified, or of the documentation
// ranges (192.0.2.0/24, 198.51.100.0/24, 203.0.113.0/24, 2001:db8::/32).
bool MayStayInText(const NetAddress& address);

// The IPv4 address an IPv6 address carries: IPv4-mapped ::ffff:0:0/96 and
// IPv4-compatible ::/96, NAT64 64:ff9b::/96, 6to4 2002::/16, an ISATAP
// identifier (0:5efe or 200:5efe), a Teredo client (2001::/32).
bool EmbeddedIPv4(const NetAddress& address, NetAddress* v4);

// The address with its interface identifier zero: the /64 prefix an
// address's text may name alone ("2001:db8:5::/64").
NetAddress PrefixOf(const NetAddress& address);

// An IPv6 interface identifier in the modified EUI-64 form (bytes ff fe in
// its middle) carries the adapter's hardware address; `mac` gets it.
bool HardwareAddressOf(const NetAddress& address, unsigned char mac[6]);

// The placeholder numbered `number` (from 1) of the range of `address`:
//   IPv4  link-local 169.254.x.y  private 10.0.x.y  shared 100.64.x.y
//         public 192.0.2.n, then 198.51.100.n, 203.0.113.n, 240.0.x.y
//   IPv6  link-local fe80::IID  site-local fec0::IID  unique-local fd00::IID
//         multicast ffXY::IID (flags and scope kept)  global 2001:db8::IID
// where IID is 0:0:0:n (n over the 8th and the last two bytes).
// Placeholders of one range differ only in their number, so number 0 names
// the range's placeholder series.
NetAddress PlaceholderAddress(const NetAddress& address, int number);

// The placeholder of an IPv6 address whose identifier is formed from the
// hardware address numbered `hardware`: the range's prefix as above, the
// identifier 0:ff:fe00:H (so that form stays visible, with none of its
// octets, and H is the number the hardware address has in every other
// form), and `ordinal` (0 to 255) in the 8th byte for a second address of that
// range and hardware.
NetAddress HardwarePlaceholderAddress(const NetAddress& address, int hardware, int ordinal);
