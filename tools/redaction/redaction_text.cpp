#include "redaction_text.h"

#include <windows.h>

#include "query/json_escape.h"

int HexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

std::wstring WideFromUtf8(const char* text, size_t length) {
  if (length == 0) return std::wstring();
  const int size = static_cast<int>(length);
  int n = MultiByteToWideChar(CP_UTF8, 0, text, size, nullptr, 0);
  std::wstring out(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text, size, &out[0], n);
  return out;
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), size, &out[0], n, nullptr, nullptr);
  return out;
}

std::wstring DecodeJsonString(const char* text, size_t length) {
  std::wstring out;
  size_t run = 0;  // start of the bytes not yet converted
  size_t i = 0;
  while (i < length) {
    if (text[i] != '\\' || i + 1 >= length) {
      ++i;
      continue;
    }
    out += WideFromUtf8(text + run, i - run);
    const char e = text[i + 1];
    i += 2;
    switch (e) {
      case 'b': out += L'\b'; break;
      case 'f': out += L'\f'; break;
      case 'n': out += L'\n'; break;
      case 'r': out += L'\r'; break;
      case 't': out += L'\t'; break;
      case 'u': {
        unsigned value = 0;
        for (int digits = 0; digits < 4 && i < length && HexDigitValue(text[i]) >= 0; ++digits, ++i)
          value = value * 16 + HexDigitValue(text[i]);
        out += static_cast<wchar_t>(value);
        break;
      }
      default: out += static_cast<wchar_t>(static_cast<unsigned char>(e)); break;  // " \ /
    }
    run = i;
  }
  return out + WideFromUtf8(text + run, length - run);
}

std::string EncodeJsonString(const std::wstring& text) {
  std::string out;
  out.reserve(text.size() + 16);
  size_t run = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    char escaped[7];
    if (i < text.size() && (text[i] >= 0x80 || JsonEscape(text[i], escaped) == 0)) continue;
    out += Utf8FromWide(text.substr(run, i - run));
    if (i < text.size()) out += escaped;
    run = i + 1;
  }
  return out;
}

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
