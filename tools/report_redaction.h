// vantrel-query --redact: the report text with the computer name, the user
// name and the network addresses replaced by placeholders, and nothing else
// changed. The text is scanned token by token; only string tokens that hold
// something to replace are rewritten (escaped as the report printer escapes),
// every other byte is copied.
//
// What is replaced, in the report as the host holds it (UTF-8):
// - "system"/"name"/"computerName" by "[computer]" and "userName" by "[user]";
// - either name where it stands inside another string as a word of its own
//   (see NameStandsAsWord in report_redaction.cpp for the rule);
// - every "addr" of "net"/"networkCard"/"list"/*/"IP"/"list"/* except
//   loopback and unspecified ones, by PlaceholderAddress
//   (address_placeholder.h), and the same address inside any other string;
// - the hardware address inside an IPv6 identifier of the ff:fe form, where
//   it stands in another string (aa:bb:cc:dd:ee:ff or aa-bb-...), by
//   02:00:00:00:x:y.
// The same name or address gets the same placeholder everywhere in one report.
#pragma once

#include <string>

struct RedactionCounts {
  bool computerName = false;
  bool userName = false;
  int addresses = 0;          // distinct network addresses replaced
  int hardwareAddresses = 0;  // distinct hardware addresses found in texts
};

extern const char kComputerPlaceholder[];
extern const char kUserPlaceholder[];

// The report with its personal data replaced; `counts` (may be null) says what.
std::string RedactReport(const std::string& reportUtf8, RedactionCounts* counts);

// "vantrel-query: redacted computer name, user name, 5 addresses\n"
std::wstring RedactionLine(const RedactionCounts& counts);
