#include "report_tokens.h"

#include <algorithm>

namespace {

// One open object or array; `key` is the object's member being read.
struct Frame {
  bool object;
  bool expectKey;
  std::string key;
};

std::string PathOf(const std::vector<Frame>& frames) {
  std::string path;
  for (const Frame& frame : frames) {
    if (!path.empty()) path += '/';
    path += frame.object ? frame.key : "*";
  }
  return path;
}

}  // namespace

std::vector<StringToken> ReadStringTokens(const std::string& text) {
  std::vector<StringToken> tokens;
  std::vector<Frame> frames;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '"') {
      const size_t begin = ++i;
      while (i < n && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      const size_t end = std::min(i, n);
      i = end + 1;
      if (!frames.empty() && frames.back().object && frames.back().expectKey) {
        frames.back().key.assign(text, begin, end - begin);
        frames.back().expectKey = false;
      } else {
        tokens.push_back({begin, end, PathOf(frames)});
      }
      continue;
    }
    if (c == '{' || c == '[') frames.push_back({c == '{', c == '{', std::string()});
    else if ((c == '}' || c == ']') && !frames.empty()) frames.pop_back();
    else if (c == ',' && !frames.empty() && frames.back().object) frames.back().expectKey = true;
    ++i;
  }
  return tokens;
}
