// vantrel-query --redact: the report text with the computer's and the
// user's names, network addresses and hardware addresses replaced by
// placeholders, and nothing else changed. One way through, a file a step:
//   1. report_tokens      the report's string values and where they stand
//   2. redaction_members  which members may carry personal data
//   3. name_finder, domain_finder, address_finder, hardware_finder
//                         what stands in a text
//   4. placeholder_choice what each replaced thing becomes, for the whole run
//   5. here               the rewriting: only string tokens that hold
//                         something to replace are rewritten (escaped as the
//                         report printer escapes), every other byte is copied.
// The names come from the report and from Windows (machine_facts.h). One
// run of the host (--repeat N) is one set of placeholders; the summary line
// covers the run.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "machine_facts.h"
#include "placeholder_choice.h"

struct RedactionRun {
  MachineFacts facts;  // learned before the first report
  RunPlaceholders placeholders;
  bool computerName = false;  // a computer name was known
  bool userName = false;  // a user name was known
  bool dnsDomain = false;  // a DNS domain was known
  std::set<std::string> addressesReplaced;  // AddressKey
  std::set<std::string> hardwareReplaced;  // six octets
  int shortened = 0;  // texts cut to their bound
  std::vector<std::wstring> notLearned;  // what neither Windows nor a report said
  // The names earlier reports of the run gave, for a later one without them
  // (its "system" section left out for length).
  std::vector<std::wstring> reportComputerNames, reportUserNames;
};

extern const char kComputerPlaceholder[];
extern const char kUserPlaceholder[];
extern const char kDomainPlaceholder[];

// What RedactReport answers for a text that is no report (ReadStringTokens):
// nothing of it can be told apart, so nothing of it is redacted.
constexpr int kNotAReport = -1;

// 0, with `redacted` the report with its personal data replaced as the run
// has chosen so far; kNotAReport, with `redacted` and the run untouched.
int RedactReport(const std::string& reportUtf8, RedactionRun* run, std::string* redacted);

// "vantrel-query: redacted computer name, user name, 5 addresses\n", and
// what could not be learned.
std::wstring RedactionLine(const RedactionRun& run);
