// The first step of --redact: the report's string values, each with where it
// stands in the document. Member names are the report's own and never
// rewritten, so only values are read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct StringToken {
  size_t begin;  // the content, between the quotes
  size_t end;
  std::string path;  // member names from the root, '*' for an array's element: "net/networkCard/list/*/name"
};

// The string values of a report: false when the text is no report, that is
// no JSON object alone (whitespace around it allowed), so that nothing of it
// can be told apart and nothing may be called redacted.
bool ReadStringTokens(const std::string& report, std::vector<StringToken>* tokens);
