#include "report_tokens.h"

namespace {

// One open object or array; `key` is the object's member being read.
struct Frame {
  bool object;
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHex(char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

void SkipSpace(const std::string& text, size_t* i) {
  while (*i < text.size() && (text[*i] == ' ' || text[*i] == '\t' || text[*i] == '\n' || text[*i] == '\r')) ++*i;
}

// A string whose opening quote is at *i; *i ends past its closing quote.
bool ReadString(const std::string& text, size_t* i, size_t* begin, size_t* end) {
  size_t k = *i + 1;
  *begin = k;
  while (k < text.size() && text[k] != '"') {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c < 0x20) return false;
    if (c != '\\') {
      ++k;
      continue;
    }
    if (k + 1 >= text.size()) return false;
    const char e = text[k + 1];
    if (e == 'u') {
      for (size_t d = k + 2; d < k + 6; ++d)
        if (d >= text.size() || !IsHex(text[d])) return false;
      k += 6;
    } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
      k += 2;
    } else {
      return false;
    }
  }
  if (k >= text.size()) return false;
  *end = k;
  *i = k + 1;
  return true;
}

// A number, true, false or null at *i.
bool ReadScalar(const std::string& text, size_t* i) {
  for (const char* word : {"true", "false", "null"}) {
    const size_t n = std::char_traits<char>::length(word);
    if (text.compare(*i, n, word) == 0) {
      *i += n;
      return true;
    }
  }
  size_t k = *i;
  if (k < text.size() && text[k] == '-') ++k;
  if (k >= text.size() || !IsDigit(text[k])) return false;
  if (text[k] == '0') ++k;
  else
    while (k < text.size() && IsDigit(text[k])) ++k;
  if (k < text.size() && text[k] == '.') {
    if (++k >= text.size() || !IsDigit(text[k])) return false;
    while (k < text.size() && IsDigit(text[k])) ++k;
  }
  if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
    ++k;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    if (k >= text.size() || !IsDigit(text[k])) return false;
    while (k < text.size() && IsDigit(text[k])) ++k;
  }
  *i = k;
  return true;
}

}  // namespace

bool ReadStringTokens(const std::string& text, std::vector<StringToken>* tokens) {
  std::vector<Frame> frames;
  size_t i = 0;
  SkipSpace(text, &i);
  if (i >= text.size() || text[i] != '{') return false;
  // One value at a time: after it, a ',' or the end of its container.
  for (;;) {
    SkipSpace(text, &i);
    if (i >= text.size()) return false;
    const char c = text[i];
    if (c == '{' || c == '[') {
      frames.push_back({c == '{', std::string()});
      ++i;
      SkipSpace(text, &i);
      const char close = c == '{' ? '}' : ']';
      if (i < text.size() && text[i] == close) {
        frames.pop_back();
        ++i;
      } else if (c == '{') {
        size_t begin, end;
        if (i >= text.size() || text[i] != '"' || !ReadString(text, &i, &begin, &end)) return false;
        frames.back().key.assign(text, begin, end - begin);
        SkipSpace(text, &i);
        if (i >= text.size() || text[i++] != ':') return false;
        continue;
      } else {
        continue;
      }
    } else if (c == '"') {
      size_t begin, end;
      if (!ReadString(text, &i, &begin, &end)) return false;
      tokens->push_back({begin, end, PathOf(frames)});
    } else if (!ReadScalar(text, &i)) {
      return false;
    }
    // The value is read: close what ends here, then the next member or element.
    for (;;) {
      SkipSpace(text, &i);
      if (frames.empty()) return i == text.size();
      if (i >= text.size()) return false;
      const char next = text[i++];
      if (next == ',') break;
      if (next != (frames.back().object ? '}' : ']')) return false;
      frames.pop_back();
    }
    if (frames.back().object) {
      size_t begin, end;
      SkipSpace(text, &i);
      if (i >= text.size() || text[i] != '"' || !ReadString(text, &i, &begin, &end)) return false;
      frames.back().key.assign(text, begin, end - begin);
      SkipSpace(text, &i);
      if (i >= text.size() || text[i++] != ':') return false;
    }
  }
}
