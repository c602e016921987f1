#include "report_redaction.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <vector>

#include "address_placeholder.h"

const char kComputerPlaceholder[] = "[computer]";
const char kUserPlaceholder[] = "[user]";

namespace {

// ---- The report's string tokens ------------------------------------------

enum class Role { kText, kComputerName, kUserName, kAddress };

// The content of a string value, between its quotes.
struct StringToken {
  size_t begin;
  size_t end;
  Role role;
};

// One open object or array; `key` is the object's member being read.
struct Frame {
  bool object;
  bool expectKey;
  std::string key;
};

bool PathIs(const std::vector<Frame>& frames, std::initializer_list<const char*> path) {
  if (frames.size() != path.size()) return false;
  size_t i = 0;
  for (const char* step : path) {
    const Frame& frame = frames[i++];
    if (frame.object ? frame.key != step : strcmp(step, "*") != 0) return false;
  }
  return true;
}

Role RoleOf(const std::vector<Frame>& frames) {
  if (PathIs(frames, {"system", "name", "computerName"})) return Role::kComputerName;
  if (PathIs(frames, {"system", "name", "userName"})) return Role::kUserName;
  if (PathIs(frames, {"net", "networkCard", "list", "*", "IP", "list", "*", "addr"})) return Role::kAddress;
  return Role::kText;
}

// Every string value of the text with where it stands; member names are
// the report's own and never rewritten.
std::vector<StringToken> ValueStrings(const std::string& text) {
  std::vector<StringToken> tokens;
  std::vector<Frame> frames;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    char c = text[i];
    if (c == '"') {
      size_t begin = ++i;
      while (i < n && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      size_t end = std::min(i, n);
      i = end + 1;
      if (!frames.empty() && frames.back().object && frames.back().expectKey) {
        frames.back().key.assign(text, begin, end - begin);
        frames.back().expectKey = false;
      } else {
        tokens.push_back({begin, end, RoleOf(frames)});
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

// ---- String values: decoded to UTF-16, written back as the printer writes --

void AppendCodePoint(std::wstring& out, unsigned long cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (cp >> 10));
    out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<wchar_t>(cp);
  }
}

// The value of a JSON string's content (UTF-8 with escapes); a byte that is
// no UTF-8 reads as U+FFFD.
std::wstring DecodeString(const char* text, size_t length) {
  std::wstring out;
  out.reserve(length);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  while (p < end) {
    unsigned char c = *p;
    if (c == '\\' && p + 1 < end) {
      unsigned char e = p[1];
      p += 2;
      switch (e) {
        case 'b': out += L'\b'; break;
        case 'f': out += L'\f'; break;
        case 'n': out += L'\n'; break;
        case 'r': out += L'\r'; break;
        case 't': out += L'\t'; break;
        case 'u': {
          unsigned value = 0;
          int digits = 0;
          for (; digits < 4 && p < end && HexDigitValue(*p) >= 0; ++digits, ++p) value = value * 16 + HexDigitValue(*p);
          out += static_cast<wchar_t>(value);
          break;
        }
        default: out += static_cast<wchar_t>(e); break;  // " \ /
      }
      continue;
    }
    if (c < 0x80) {
      out += static_cast<wchar_t>(c);
      ++p;
      continue;
    }
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    unsigned long cp = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : (c & 0x1F);
    bool ok = extra > 0 && c < 0xF5 && end - p > extra;
    for (int k = 1; ok && k <= extra; ++k) {
      if ((p[k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (p[k] & 0x3F);
    }
    // Well-formed only (RFC 3629): no overlong form, no encoded surrogate,
    // nothing above U+10FFFF.
    static const unsigned long kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kSmallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
    if (!ok) {
      out += static_cast<wchar_t>(0xFFFD);
      ++p;
      continue;
    }
    AppendCodePoint(out, cp);
    p += extra + 1;
  }
  return out;
}

void AppendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A string's content as the report printer escapes it (quote, backslash and
// control characters; nothing else) in the UTF-8 the host writes.
std::string EncodeString(const std::wstring& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned long c = text[i];
    switch (c) {
      case L'"': out += "\\\""; continue;
      case L'\\': out += "\\\\"; continue;
      case L'\b': out += "\\b"; continue;
      case L'\f': out += "\\f"; continue;
      case L'\n': out += "\\n"; continue;
      case L'\r': out += "\\r"; continue;
      case L'\t': out += "\\t"; continue;
      default: break;
    }
    if (c < 0x20) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);  // as the host's UTF-8 conversion writes a lone surrogate
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

// ---- Names ----------------------------------------------------------------

// Upper-cased unit by unit as Windows compares names (no linguistic casing),
// so that positions in the folded text are positions in the text.
std::wstring Folded(const std::wstring& text) {
  std::wstring out(text);
  bool ascii = true;
  for (wchar_t& c : out) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    else if (c >= 0x80) ascii = false;
  }
  if (!ascii) {
    std::wstring upper(text.size(), L'\0');
    int size = static_cast<int>(text.size());
    if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.data(), size, &upper[0], size) == size) out = upper;
  }
  return out;
}

bool IsWordCharacter(wchar_t c) {
  if (c < 0x80) return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
  if (c >= 0xD800 && c <= 0xDFFF) return false;  // a lone surrogate is no letter
  WORD type = 0;
  return GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & (C1_ALPHA | C1_DIGIT)) != 0;
}

// A character beyond the first plane, given as its surrogate pair. Windows
// types the pair's units, not the character, so the ideograph planes (2 and
// 3) count as letters by range; an emoji ("maria😀") does not join a word.
bool IsWordPair(wchar_t high, wchar_t low) {
  const unsigned long cp = 0x10000 + ((static_cast<unsigned long>(high) - 0xD800) << 10) + (low - 0xDC00);
  if (cp >= 0x20000 && cp <= 0x3FFFF) return true;
  const wchar_t pair[2] = {high, low};
  WORD types[2] = {0, 0};
  return GetStringTypeW(CT_CTYPE1, pair, 2, types) && (types[0] & C1_ALPHA) != 0 && (types[1] & C1_ALPHA) != 0;
}

// The character that ends just before position pos, whole surrogate pair read.
bool IsWordCharacterBefore(const std::wstring& text, size_t pos) {
  const wchar_t c = text[pos - 1];
  if (IS_LOW_SURROGATE(c) && pos >= 2 && IS_HIGH_SURROGATE(text[pos - 2])) return IsWordPair(text[pos - 2], c);
  return IsWordCharacter(c);
}

// The character that starts at position pos, whole surrogate pair read.
bool IsWordCharacterAt(const std::wstring& text, size_t pos) {
  const wchar_t c = text[pos];
  if (IS_HIGH_SURROGATE(c) && pos + 1 < text.size() && IS_LOW_SURROGATE(text[pos + 1])) return IsWordPair(c, text[pos + 1]);
  return IsWordCharacter(c);
}

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Names Windows and setup give accounts and machines by default, which are
// ordinary words too ("Admin Tools", "USB Root Hub"); upper case.
const wchar_t* const kGenericNames[] = {L"ADMINISTRATOR", L"ADMIN", L"GUEST", L"USER", L"OWNER", L"DEFAULT",
                                        L"DEFAULTACCOUNT", L"PUBLIC", L"ROOT", L"SYSTEM", L"TEST"};

// A name that is unlikely to be a word of another text: not a generic name,
// and three characters long at least (two when one of them is not ASCII, as
// in a name of two CJK characters).
bool IsDistinctive(const std::wstring& folded) {
  for (const wchar_t* generic : kGenericNames)
    if (folded == generic) return false;
  bool ascii = std::all_of(folded.begin(), folded.end(), [](wchar_t c) { return c < 0x80; });
  return folded.size() >= 3 || (!ascii && folded.size() >= 2);
}

struct Name {
  std::wstring folded;
  std::wstring placeholder;
  bool distinctive;
};

// The word rule. A name found (case-insensitively) at [start, end) of a text
// stands there as a word of its own when no letter or digit touches it on
// either side, and
// - it is the whole text, or
// - it is distinctive (IsDistinctive), or
// - it is a whole path component: a '\' or '/' before or after it, the
//   other side a separator or the text's end ("C:\Users\admin\Desktop",
//   "\\VM\share", "VM\admin").
// So a short or generic name ("a", "admin", "user") is replaced only as a
// whole text or a whole path component: "audiodg.exe", "Admin Tools",
// "Speakers (a)" and "C:\Tools\admin.exe" stay as they are (and so does the
// generic name in "C:\Users\admin.CORP", which tells nothing of a person).
bool NameStandsAsWord(const std::wstring& text, size_t start, size_t end, bool distinctive) {
  const bool atStart = start == 0, atEnd = end == text.size();
  if (!atStart && IsWordCharacterBefore(text, start)) return false;
  if (!atEnd && IsWordCharacterAt(text, end)) return false;
  if ((atStart && atEnd) || distinctive) return true;
  const bool separatorBefore = !atStart && IsPathSeparator(text[start - 1]);
  const bool separatorAfter = !atEnd && IsPathSeparator(text[end]);
  const bool componentStart = atStart || separatorBefore;
  const bool componentEnd = atEnd || separatorAfter;
  return componentStart && componentEnd && (separatorBefore || separatorAfter);
}

// ---- Addresses --------------------------------------------------------------

std::string AddressKey(const NetAddress& address) {
  return std::string(1, static_cast<char>(address.family)) +
         std::string(reinterpret_cast<const char*>(address.bytes), address.family == 4 ? 4 : 16);
}

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

struct Replacement {
  size_t start;
  size_t end;
  std::wstring text;
};

// What the report's addresses become, and the hardware addresses inside them.
struct Placeholders {
  std::vector<Name> names;                              // longest first
  std::map<std::string, std::string> addresses;         // AddressKey -> placeholder text
  std::map<std::string, int> hardware;                  // six octets -> number
  std::set<std::string> hardwareSeen;                   // found in a text
  bool anyIPv4 = false, anyIPv6 = false;
};

bool IsAddressCharacter(wchar_t c, bool v6) { return (v6 ? HexDigitValue(c) >= 0 || c == L':' : c >= L'0' && c <= L'9') || c == L'.'; }

// Runs of address characters (digits and dots for IPv4; hex digits, ':' and
// '.' for IPv6) that are a replaced address of the report; a run may carry a
// word before it ("ID:fe80::1") or a full stop after it.
void FindAddresses(const std::wstring& text, bool v6, const Placeholders& placeholders, std::vector<Replacement>* found) {
  size_t i = 0;
  while (i < text.size()) {
    if (!IsAddressCharacter(text[i], v6)) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && IsAddressCharacter(text[j], v6)) ++j;
    std::vector<size_t> starts = {i};
    for (size_t k = i; v6 && k + 1 < j; ++k)
      if (text[k] == L':' && text[k + 1] != L':' && (k == i || text[k - 1] != L':')) starts.push_back(k + 1);
    size_t trimmed = j;
    while (trimmed > i && (text[trimmed - 1] == L'.' || text[trimmed - 1] == L':')) --trimmed;
    bool matched = false;
    for (size_t s : starts) {
      for (size_t e : {j, trimmed}) {
        NetAddress address;
        if (matched || e <= s || !ParseAddressText(text.data() + s, e - s, &address)) continue;
        auto it = placeholders.addresses.find(AddressKey(address));
        if (it == placeholders.addresses.end()) continue;
        found->push_back({s, e, Widened(it->second)});
        matched = true;
      }
    }
    i = j;
  }
}

// aa:bb:cc:dd:ee:ff or aa-bb-cc-dd-ee-ff of a hardware address that an IPv6
// identifier of the report carries.
void FindHardwareAddresses(const std::wstring& text, Placeholders* placeholders, std::vector<Replacement>* found) {
  for (size_t p = 0; p + 17 <= text.size(); ++p) {
    if (p > 0 && HexDigitValue(text[p - 1]) >= 0) continue;
    const wchar_t separator = text[p + 2];
    if (separator != L':' && separator != L'-') continue;
    unsigned char octets[6];
    bool ok = true, upper = false;
    for (int k = 0; ok && k < 6; ++k) {
      int hi = HexDigitValue(text[p + 3 * k]), lo = HexDigitValue(text[p + 3 * k + 1]);
      ok = hi >= 0 && lo >= 0 && (k == 5 || text[p + 3 * k + 2] == separator);
      if (ok) octets[k] = static_cast<unsigned char>(hi * 16 + lo);
      upper = upper || (text[p + 3 * k] >= L'A' && text[p + 3 * k] <= L'F') ||
              (text[p + 3 * k + 1] >= L'A' && text[p + 3 * k + 1] <= L'F');
    }
    const size_t end = p + 17;
    if (!ok || (end < text.size() && HexDigitValue(text[end]) >= 0)) continue;
    if (end + 1 < text.size() && text[end] == separator && HexDigitValue(text[end + 1]) >= 0) continue;
    std::string key(reinterpret_cast<const char*>(octets), 6);
    auto it = placeholders->hardware.find(key);
    if (it == placeholders->hardware.end()) continue;
    placeholders->hardwareSeen.insert(key);
    char placeholder[24];
    _snprintf(placeholder, sizeof placeholder, upper ? "02%c00%c00%c00%c%02X%c%02X" : "02%c00%c00%c00%c%02x%c%02x",
              separator, separator, separator, separator, (it->second >> 8) & 0xff, separator, it->second & 0xff);
    placeholder[sizeof placeholder - 1] = '\0';
    found->push_back({p, end, Widened(placeholder)});
    p = end - 1;
  }
}

// The text with every name and address in it replaced; false when none is.
bool RewriteText(const std::wstring& text, Placeholders* placeholders, std::wstring* rewritten) {
  std::vector<Replacement> found;
  if (!placeholders->names.empty()) {
    const std::wstring folded = Folded(text);
    for (const Name& name : placeholders->names) {
      for (size_t at = folded.find(name.folded); at != std::wstring::npos; at = folded.find(name.folded, at + 1)) {
        if (NameStandsAsWord(text, at, at + name.folded.size(), name.distinctive))
          found.push_back({at, at + name.folded.size(), name.placeholder});
      }
    }
  }
  if (placeholders->anyIPv4) FindAddresses(text, false, *placeholders, &found);
  if (placeholders->anyIPv6) FindAddresses(text, true, *placeholders, &found);
  if (!placeholders->hardware.empty()) FindHardwareAddresses(text, placeholders, &found);
  if (found.empty()) return false;
  // Where finds overlap, the one that starts first wins, and of those the longest.
  std::sort(found.begin(), found.end(), [](const Replacement& a, const Replacement& b) {
    return a.start != b.start ? a.start < b.start : a.end > b.end;
  });
  rewritten->clear();
  size_t copied = 0;
  for (const Replacement& r : found) {
    if (r.start < copied) continue;
    rewritten->append(text, copied, r.start - copied);
    *rewritten += r.text;
    copied = r.end;
  }
  rewritten->append(text, copied, std::wstring::npos);
  return true;
}

std::wstring TokenValue(const std::string& report, const StringToken& token) {
  return DecodeString(report.data() + token.begin, token.end - token.begin);
}

void AddName(Placeholders* placeholders, const std::wstring& name, const char* placeholder) {
  placeholders->names.push_back({Folded(name), Widened(placeholder), IsDistinctive(Folded(name))});
}

// Numbers the report's addresses in the order they stand, one series per
// range; a number whose placeholder is one of the report's own addresses is
// passed over, so no placeholder can be read as a real address of it.
void NumberAddresses(const std::vector<NetAddress>& addresses, Placeholders* placeholders) {
  std::set<std::string> originals;
  for (const NetAddress& address : addresses) originals.insert(AddressKey(address));
  std::map<std::string, int> lastNumber;  // series -> last number given
  for (const NetAddress& address : addresses) {
    const std::string key = AddressKey(address);
    if (placeholders->addresses.count(key)) continue;
    int& number = lastNumber[AddressKey(PlaceholderAddress(address, 0))];
    NetAddress placeholder;
    do placeholder = PlaceholderAddress(address, ++number);
    while (originals.count(AddressKey(placeholder)));
    placeholders->addresses[key] = AddressText(placeholder);
    (address.family == 4 ? placeholders->anyIPv4 : placeholders->anyIPv6) = true;
    unsigned char mac[6];
    if (HardwareAddressOf(address, mac)) {
      std::string octets(reinterpret_cast<const char*>(mac), 6);
      if (!placeholders->hardware.count(octets)) {
        int next = static_cast<int>(placeholders->hardware.size()) + 1;
        placeholders->hardware[octets] = next;
      }
    }
  }
}

}  // namespace

std::string RedactReport(const std::string& report, RedactionCounts* counts) {
  RedactionCounts found;
  const std::vector<StringToken> tokens = ValueStrings(report);
  Placeholders placeholders;
  std::vector<NetAddress> addresses;
  for (const StringToken& token : tokens) {
    if (token.role == Role::kText || token.end == token.begin) continue;
    const std::wstring value = TokenValue(report, token);
    NetAddress address;
    if (token.role == Role::kComputerName) {
      AddName(&placeholders, value, kComputerPlaceholder);
      found.computerName = true;
    } else if (token.role == Role::kUserName) {
      AddName(&placeholders, value, kUserPlaceholder);
      found.userName = true;
    } else if (ParseAddressText(value.data(), value.size(), &address) && !IsKeptAddress(address)) {
      addresses.push_back(address);
    }
  }
  // The longer name first, so that a user name inside the computer name
  // ("MARIA-PC") leaves the computer name whole; the user name first when both are the same.
  std::stable_sort(placeholders.names.begin(), placeholders.names.end(), [](const Name& a, const Name& b) {
    return a.folded.size() != b.folded.size() ? a.folded.size() > b.folded.size()
                                              : a.placeholder == Widened(kUserPlaceholder) && b.placeholder != a.placeholder;
  });
  NumberAddresses(addresses, &placeholders);
  found.addresses = static_cast<int>(placeholders.addresses.size());

  std::string out;
  out.reserve(report.size() + 256);
  size_t copied = 0;
  std::wstring rewritten;
  for (const StringToken& token : tokens) {
    std::string replacement;
    switch (token.role) {
      case Role::kComputerName:
        if (token.end == token.begin) continue;
        replacement = kComputerPlaceholder;
        break;
      case Role::kUserName:
        if (token.end == token.begin) continue;
        replacement = kUserPlaceholder;
        break;
      case Role::kAddress: {
        const std::wstring value = TokenValue(report, token);
        NetAddress address;
        if (!ParseAddressText(value.data(), value.size(), &address)) continue;
        auto it = placeholders.addresses.find(AddressKey(address));
        if (it == placeholders.addresses.end()) continue;
        replacement = it->second;
        break;
      }
      case Role::kText:
        if (!RewriteText(TokenValue(report, token), &placeholders, &rewritten)) continue;
        replacement = EncodeString(rewritten);
        break;
    }
    out.append(report, copied, token.begin - copied);
    out += replacement;
    copied = token.end;
  }
  out.append(report, copied, std::string::npos);
  found.hardwareAddresses = static_cast<int>(placeholders.hardwareSeen.size());
  if (counts) *counts = found;
  return out;
}

std::wstring RedactionLine(const RedactionCounts& counts) {
  std::wstring line = L"vantrel-query: redacted ";
  if (counts.computerName) line += L"computer name, ";
  if (counts.userName) line += L"user name, ";
  line += std::to_wstring(counts.addresses) + (counts.addresses == 1 ? L" address" : L" addresses");
  if (counts.hardwareAddresses > 0)
    line += L", " + std::to_wstring(counts.hardwareAddresses) +
            (counts.hardwareAddresses == 1 ? L" hardware address" : L" hardware addresses");
  return line + L"\n";
}
