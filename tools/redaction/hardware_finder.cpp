#include "hardware_finder.h"

#include <cstdio>

#include "redaction_text.h"

namespace {

bool IsHex(const std::wstring& text, size_t at) { return at < text.size() && HexDigitValue(text[at]) >= 0; }

bool AnyUpper(const std::wstring& text, size_t start, size_t end) {
  for (size_t k = start; k < end; ++k)
    if (text[k] >= L'A' && text[k] <= L'F') return true;
  return false;
}

// For ReadGroups: ':' and '-' mixed, as some tools write octets ("52-54:3c-4d:5e-6f").
const wchar_t kColonOrDash = 0xFFFF;

bool IsSeparator(const std::wstring& text, size_t at, wchar_t separator) {
  if (at >= text.size()) return false;
  return separator == kColonOrDash ? text[at] == L':' || text[at] == L'-' : text[at] == separator;
}

// `count` groups of `digits` hex digits at p, joined by `separator`
// (0: none), read into bytes; nothing hex or a further group touches them.
bool ReadGroups(const std::wstring& text, size_t p, int count, int digits, wchar_t separator, unsigned char* bytes,
                size_t* end) {
  if (p > 0 &&
      (IsHex(text, p - 1) || (separator && IsSeparator(text, p - 1, separator) && p >= 2 && IsHex(text, p - 2))))
    return false;
  size_t k = p;
  for (int g = 0; g < count; ++g) {
    if (g > 0 && separator) {
      if (!IsSeparator(text, k, separator)) return false;
      ++k;
    }
    for (int d = 0; d < digits; ++d, ++k) {
      if (!IsHex(text, k)) return false;
      const int nibble = (g * digits + d);
      unsigned char& byte = bytes[nibble / 2];
      byte = static_cast<unsigned char>((nibble % 2 ? byte : 0) | (HexDigitValue(text[k]) << (nibble % 2 ? 0 : 4)));
    }
  }
  if (IsHex(text, k) || (separator && IsSeparator(text, k, separator) && IsHex(text, k + 1))) return false;
  *end = k;
  return true;
}

// The six octets inside eight of the EUI-64 form (ff fe in the middle).
bool FromEui64(const unsigned char* b, bool modified, std::string* octets) {
  if (b[3] != 0xff || b[4] != 0xfe) return false;
  const unsigned char six[6] = {static_cast<unsigned char>(b[0] ^ (modified ? 0x02 : 0)), b[1], b[2], b[5], b[6], b[7]};
  *octets = SixOf(six);
  return true;
}

// The identifier form: four groups of one to four hex digits.
bool ReadIdentifier(const std::wstring& text, size_t p, unsigned char bytes[8], size_t* end) {
  if (p > 0 && (IsHex(text, p - 1) || text[p - 1] == L':' || text[p - 1] == L'.')) return false;
  size_t k = p;
  for (int g = 0; g < 4; ++g) {
    if (g > 0) {
      if (k >= text.size() || text[k] != L':') return false;
      ++k;
    }
    unsigned value = 0;
    int digits = 0;
    for (; digits < 4 && IsHex(text, k); ++digits, ++k) value = value * 16 + HexDigitValue(text[k]);
    if (digits == 0) return false;
    bytes[2 * g] = static_cast<unsigned char>(value >> 8);
    bytes[2 * g + 1] = static_cast<unsigned char>(value & 0xff);
  }
  if (IsHex(text, k) || (k < text.size() && (text[k] == L':' || (text[k] == L'.' && IsHex(text, k + 1))))) return false;
  *end = k;
  return true;
}

}  // namespace

std::string SixOf(const unsigned char* b) { return std::string(reinterpret_cast<const char*>(b), 6); }

void FindHardwareAddresses(const std::wstring& text, const std::set<std::string>& known,
                           std::vector<HardwareFind>* found) {
  for (size_t p = 0; p < text.size(); ++p) {
    if (!IsHex(text, p)) continue;
    unsigned char b[8] = {};
    size_t end = 0;
    std::string octets;
    const wchar_t separator = p + 2 < text.size() ? text[p + 2] : 0;
    const bool octetForm = separator == L':' || separator == L'-';
    HardwareFind find{p, 0, std::string(), HardwareSpelling::kOctets, separator, false};
    if (octetForm && ReadGroups(text, p, 8, 2, separator, b, &end)) {
      std::string plain;
      const bool isEui = FromEui64(b, false, &plain) && FromEui64(b, true, &octets);
      if (!isEui) continue;
      // The modified form is the one an IPv6 identifier carries; the plain
      // one is meant when that hardware address is known.
      if (known.count(plain) && !known.count(octets)) {
        octets = plain;
        find.spelling = HardwareSpelling::kEui64;
      } else {
        find.spelling = HardwareSpelling::kModifiedEui64;
      }
    } else if (octetForm && ReadGroups(text, p, 6, 2, separator, b, &end)) {
      octets = SixOf(b);
    } else if (octetForm && ReadGroups(text, p, 6, 2, kColonOrDash, b, &end)) {
      octets = SixOf(b);  // written back with its first separator throughout
    } else if ((separator == L' ' || separator == L'.') && ReadGroups(text, p, 6, 2, separator, b, &end) &&
               known.count(SixOf(b))) {
      octets = SixOf(b);  // octets apart by spaces or dots, which other numbers are too: known ones only
    } else if (ReadIdentifier(text, p, b, &end) && FromEui64(b, true, &octets)) {
      find.spelling = HardwareSpelling::kIdentifier;
    } else if ((ReadGroups(text, p, 3, 4, L'.', b, &end) || ReadGroups(text, p, 3, 4, L'-', b, &end)) &&
               known.count(SixOf(b))) {
      octets = SixOf(b);
      find.spelling = HardwareSpelling::kDotted;
      find.separator = text[p + 4];
    } else if (ReadGroups(text, p, 2, 6, L'-', b, &end) && known.count(SixOf(b))) {
      octets = SixOf(b);
      find.spelling = HardwareSpelling::kHalves;
    } else if (ReadGroups(text, p, 1, 12, 0, b, &end) && known.count(SixOf(b))) {
      octets = SixOf(b);
      find.spelling = HardwareSpelling::kBare;
    } else {
      continue;
    }
    find.end = end;
    find.octets = octets;
    find.upper = AnyUpper(text, p, end);
    found->push_back(find);
    p = end - 1;
  }
}

std::wstring SpelledHardware(const unsigned char o[6], const HardwareFind& as) {
  char text[48];
  const bool up = as.upper;
  const char s = static_cast<char>(as.separator);
  switch (as.spelling) {
    case HardwareSpelling::kOctets:
      _snprintf(text, sizeof text, up ? "%02X%c%02X%c%02X%c%02X%c%02X%c%02X" : "%02x%c%02x%c%02x%c%02x%c%02x%c%02x",
                o[0], s, o[1], s, o[2], s, o[3], s, o[4], s, o[5]);
      break;
    case HardwareSpelling::kEui64:
    case HardwareSpelling::kModifiedEui64: {
      const unsigned first = o[0] ^ (as.spelling == HardwareSpelling::kModifiedEui64 ? 0x02 : 0);
      _snprintf(text, sizeof text,
                up ? "%02X%c%02X%c%02X%cFF%cFE%c%02X%c%02X%c%02X" : "%02x%c%02x%c%02x%cff%cfe%c%02x%c%02x%c%02x", first,
                s, o[1], s, o[2], s, s, s, o[3], s, o[4], s, o[5]);
      break;
    }
    case HardwareSpelling::kIdentifier:
      _snprintf(text, sizeof text, up ? "%X:%X:%X:%X" : "%x:%x:%x:%x", (o[0] ^ 0x02) << 8 | o[1], o[2] << 8 | 0xff,
                0xfe00 | o[3], o[4] << 8 | o[5]);
      break;
    case HardwareSpelling::kBare:
      _snprintf(text, sizeof text, up ? "%02X%02X%02X%02X%02X%02X" : "%02x%02x%02x%02x%02x%02x", o[0], o[1], o[2], o[3],
                o[4], o[5]);
      break;
    case HardwareSpelling::kHalves:
      _snprintf(text, sizeof text, up ? "%02X%02X%02X-%02X%02X%02X" : "%02x%02x%02x-%02x%02x%02x", o[0], o[1], o[2],
                o[3], o[4], o[5]);
      break;
    case HardwareSpelling::kDotted:
      _snprintf(text, sizeof text, up ? "%02X%02X%c%02X%02X%c%02X%02X" : "%02x%02x%c%02x%02x%c%02x%02x", o[0], o[1], s,
                o[2], o[3], s, o[4], o[5]);
      break;
  }
  text[sizeof text - 1] = '\0';
  return Widened(text);
}
