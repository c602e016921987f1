// Unicast addresses as report text.
#pragma once

// Room for the longest address text, an IPv6 address with four digits in
// every group (39 characters), and its terminator.
constexpr int kAddressTextSize = 40;

// Four bytes in network order as dotted decimal: 192.168.0.1. Returns 0, or -1
// when an argument is missing.
int FormatIPv4Address(char* text, const unsigned char* bytes);

// Sixteen bytes in network order as eight lower-case hexadecimal groups
// without leading zeros, never shortened: fe80:0:0:0:20c:29ff:fe12:abcd.
// Returns 0, or -1 when an argument is missing.
int FormatIPv6Address(const unsigned char* bytes, char* text);
