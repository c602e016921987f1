// What a finder of --redact found in a text: the span and what it becomes.
#pragma once

#include <cstddef>
#include <string>

struct TextFind {
  size_t start;
  size_t end;
  std::wstring replacement;
};
