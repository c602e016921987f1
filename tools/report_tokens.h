// The first step of --redact: the report's string values, each with where it
// stands in the document. Member names are the report's own and never
// rewritten, so only values are read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct StringToken {
  size_t begin;      // the content, between the quotes
  size_t end;
  std::string path;  // member names from the root, '*' for an array's element: "net/networkCard/list/*/name"
};

std::vector<StringToken> ReadStringTokens(const std::string& report);
