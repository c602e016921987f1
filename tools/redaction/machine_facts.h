// What the host learns of its machine from Windows itself for --redact, in
// UTF-16, so that a report without its names, or with names the code page
// could not carry, still has them found.
#pragma once

#include <string>
#include <vector>

#include "net_address.h"

struct MachineFacts {
  std::vector<std::wstring> computerNames;  // NetBIOS, DNS host and fully qualified names
  std::vector<std::wstring> userNames;  // the account's name, its profile folder's name and short form
  std::vector<std::wstring> dnsDomains;  // the DNS domain ("lopez.example"); none outside a domain
  std::vector<std::string> hardware;  // six octets of each adapter's hardware address
  std::vector<NetAddress> addresses;  // each adapter's unicast addresses
  std::vector<std::wstring> notLearned;  // what Windows would not say: "the DNS host name"
};

// Asks Windows (machine_facts_win32.cpp). Each name also comes as the ANSI
// code page carries it, when that differs and loses no character.
MachineFacts LearnMachineFacts();
