// Part of the third step of --redact: network addresses written in a text,
// whether the report lists them or not.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "net_address.h"

enum class AddressSpelling {
  kPlain,  // 192.168.1.5, fe80::1, ::ffff:192.168.1.5
  kDashed,  // ip-192-168-1-5, a host name made of the address
  kLiteralNet,  // fe80--1 of fe80--1s4.ipv6-literal.net
};

struct AddressFind {
  size_t start;
  size_t end;
  NetAddress address;
  AddressSpelling spelling;
};

// Every address literal of `text`. Any literal that stands apart (no letter
// or digit touching it, an IPv6 one with a digit in it) is found; one whose
// AddressKey is in `known` is found in the looser places too: with letters
// before it ("pc10.0.0.5", "ID:fe80::1"), with a port after it
// ("192.168.1.5.53"), with dashes for dots ("ip-192-168-1-5").
void FindAddresses(const std::wstring& text, const std::set<std::string>& known, std::vector<AddressFind>* found);
