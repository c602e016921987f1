#include "address_finder.h"

#include "redaction_text.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiAlnum(wchar_t c) { return c < 0x80 && (IsDigit(c) || ((c | 0x20) >= L'a' && (c | 0x20) <= L'z')); }
bool IsV6Character(wchar_t c) { return HexDigitValue(c) >= 0 || c == L':' || c == L'.'; }

bool Known(const std::set<std::string>& known, const NetAddress& address) {
  return known.count(AddressKey(address)) != 0;
}

// Runs of hex digits, ':' and '.' holding an IPv6 address, from the run's
// start or after one of its single colons ("ID:fe80::1"), to its end or
// before a full stop or colon that ends a sentence.
void FindIPv6(const std::wstring& text, const std::set<std::string>& known, std::vector<AddressFind>* found) {
  size_t i = 0;
  while (i < text.size()) {
    if (!IsV6Character(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && IsV6Character(text[j])) ++j;
    std::vector<size_t> starts = {i};
    for (size_t k = i; k + 1 < j; ++k)
      if (text[k] == L':' && text[k + 1] != L':' && (k == i || text[k - 1] != L':')) starts.push_back(k + 1);
    size_t trimmed = j;
    while (trimmed > i && (text[trimmed - 1] == L'.' || text[trimmed - 1] == L':')) --trimmed;
    bool matched = false;
    for (size_t s : starts) {
      for (size_t e : {j, trimmed}) {
        NetAddress address;
        if (matched || e <= s || !ParseAddressText(text.data() + s, e - s, &address) || address.family != 6) continue;
        bool apart = (s > i || s == 0 || !IsAsciiAlnum(text[s - 1])) && (e == text.size() || !IsAsciiAlnum(text[e]));
        bool digit = false;
        for (size_t k = s; k < e; ++k) digit = digit || IsDigit(text[k]);
        if (!Known(known, address) && !(apart && digit)) continue;
        found->push_back({s, e, address, AddressSpelling::kPlain});
        matched = true;
      }
    }
    i = j;
  }
}

// Runs of digits and dots holding an IPv4 address in their first four parts.
void FindIPv4(const std::wstring& text, const std::set<std::string>& known, std::vector<AddressFind>* found) {
  size_t i = 0;
  while (i < text.size()) {
    if (!IsDigit(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && (IsDigit(text[j]) || text[j] == L'.')) ++j;
    int parts = 1;
    size_t fourth = j;  // the end of the fourth part
    for (size_t k = i; k < j; ++k) {
      if (text[k] != L'.') continue;
      if (parts == 4) fourth = k;
      if (k + 1 < j) ++parts;
    }
    NetAddress address;
    const size_t end = parts >= 4 ? fourth : j;
    if (parts >= 4 && ParseAddressText(text.data() + i, end - i, &address)) {
      const bool letterBefore = i > 0 && IsAsciiAlnum(text[i - 1]);
      const bool letterAfter = j < text.size() && IsAsciiAlnum(text[j]);
      if (Known(known, address) || (parts == 4 && !letterBefore && !letterAfter))
        found->push_back({i, end, address, AddressSpelling::kPlain});
    }
    i = j;
  }
}

// A known IPv4 address with dashes for its dots, no digit touching it.
void FindDashedIPv4(const std::wstring& text, const std::set<std::string>& known, std::vector<AddressFind>* found) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsDigit(text[i]) || (i > 0 && IsDigit(text[i - 1]))) continue;
    std::wstring dotted;
    size_t k = i;
    for (int part = 0; part < 4; ++part) {
      if (part > 0) {
        if (k >= text.size() || text[k] != L'-') break;
        dotted += L'.';
        ++k;
      }
      while (k < text.size() && IsDigit(text[k])) dotted += text[k++];
    }
    NetAddress address;
    if ((k < text.size() && IsDigit(text[k])) || !ParseAddressText(dotted.data(), dotted.size(), &address) ||
        !Known(known, address))
      continue;
    found->push_back({i, k, address, AddressSpelling::kDashed});
    i = k - 1;
  }
}

// fe80--1s4.ipv6-literal.net: the address with dashes for colons, the zone after 's'.
void FindLiteralNet(const std::wstring& text, std::vector<AddressFind>* found) {
  static const wchar_t kDomain[] = L".ipv6-literal.net";
  std::wstring lowered(text);
  for (wchar_t& c : lowered) c = c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c;
  for (size_t at = lowered.find(kDomain); at != std::wstring::npos; at = lowered.find(kDomain, at + 1)) {
    size_t start = at;
    while (start > 0 && (IsAsciiAlnum(text[start - 1]) || text[start - 1] == L'-')) --start;
    size_t end = start;
    while (end < at && (HexDigitValue(text[end]) >= 0 || text[end] == L'-')) ++end;
    std::wstring colons = text.substr(start, end - start);
    for (wchar_t& c : colons) c = c == L'-' ? L':' : c;
    NetAddress address;
    if ((end == at || lowered[end] == L's') && ParseAddressText(colons.data(), colons.size(), &address) &&
        address.family == 6)
      found->push_back({start, end, address, AddressSpelling::kLiteralNet});
  }
}

}  // namespace

void FindAddresses(const std::wstring& text, const std::set<std::string>& known, std::vector<AddressFind>* found) {
  FindIPv6(text, known, found);
  FindIPv4(text, known, found);
  FindDashedIPv4(text, known, found);
  FindLiteralNet(text, found);
}
