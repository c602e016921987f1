// The second step of --redact: which members of the report may carry
// personal data, taken from the report's reference (docs/report.schema.json;
// tests/redaction/redaction_classes_test.cpp holds the table against it).
// Texts the machine supplies (names, descriptions, paths, device and adapter
// names) may; the report's own vocabulary (sizes, formats, types, statuses,
// families, GUIDs, version and processor texts, class names) never does and
// is never changed.
#pragma once

#include <cstddef>
#include <string>

enum class MemberRole {
  kFixed,  // the report's vocabulary: copied as it is
  kMachineText,  // a text from the machine: names and addresses in it are replaced
  kComputerName,  // replaced whole by "[computer]"
  kUserName,  // replaced whole by "[user]"
  kAddress,  // a listed network address, replaced whole by its placeholder
};

struct MemberRule {
  const char* path;  // as StringToken::path
  MemberRole role;
  size_t maxLength;  // the reference's bound in characters, 0 for none
  const char* ownText;  // the library's own text for a name it could not read ("Unknown"), kept; may be null
};

// The rule of a member; a member the reference does not know (a newer
// library's) is taken for a machine text, since it may carry anything.
MemberRule RuleOfMember(const std::string& path);

// Every rule, for the test that holds them against the reference.
const MemberRule* MemberRules(size_t* count);
