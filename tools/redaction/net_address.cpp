#include "net_address.h"

#include "net/address_text.h"
#include "redaction_text.h"

namespace {

bool ParseIPv4(const wchar_t* text, size_t length, unsigned char bytes[4]) {
  size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i >= length || text[i] != L'.') return false;
      ++i;
    }
    int value = 0, digits = 0;
    while (i < length && text[i] >= L'0' && text[i] <= L'9' && digits < 3) {
      value = value * 10 + (text[i] - L'0');
      ++digits;
      ++i;
    }
    if (digits == 0 || value > 255) return false;
    bytes[part] = static_cast<unsigned char>(value);
  }
  return i == length;
}

bool ParseIPv6(const wchar_t* text, size_t length, unsigned char bytes[16]) {
  unsigned groups[8] = {};
  int count = 0, gap = -1;  // gap: where "::" stands, in groups
  size_t i = 0;
  if (length >= 2 && text[0] == L':' && text[1] == L':') {
    gap = 0;
    i = 2;
  } else if (length >= 1 && text[0] == L':') {
    return false;
  }
  while (i < length) {
    // An IPv4 tail takes the last two groups.
    size_t end = i;
    while (end < length && text[end] != L':') ++end;
    unsigned char tail[4];
    if (end == length && count <= 6 && ParseIPv4(text + i, length - i, tail)) {
      groups[count++] = (tail[0] << 8) | tail[1];
      groups[count++] = (tail[2] << 8) | tail[3];
      i = length;
      break;
    }
    if (count == 8 || end == i || end - i > 4) return false;
    unsigned value = 0;
    for (size_t k = i; k < end; ++k) {
      int digit = HexDigitValue(text[k]);
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    groups[count++] = value;
    i = end;
    if (i == length) break;
    ++i;  // the ':'
    if (i < length && text[i] == L':') {
      if (gap >= 0) return false;
      gap = count;
      ++i;
    } else if (i == length) {
      return false;  // a lone ':' at the end
    }
  }
  if (gap < 0 ? count != 8 : count > 7) return false;
  unsigned full[8] = {};
  int tailCount = gap < 0 ? 0 : count - gap;
  for (int k = 0; k < count; ++k) {
    int at = (gap < 0 || k < gap) ? k : 8 - tailCount + (k - gap);
    full[at] = groups[k];
  }
  for (int k = 0; k < 8; ++k) {
    bytes[2 * k] = static_cast<unsigned char>(full[k] >> 8);
    bytes[2 * k + 1] = static_cast<unsigned char>(full[k] & 0xff);
  }
  return true;
}

bool AllZero(const unsigned char* bytes, int count) {
  for (int i = 0; i < count; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

void SetIPv4(NetAddress* address, int a, int b, int c, int d) {
  address->bytes[0] = static_cast<unsigned char>(a);
  address->bytes[1] = static_cast<unsigned char>(b);
  address->bytes[2] = static_cast<unsigned char>(c);
  address->bytes[3] = static_cast<unsigned char>(d);
}

}  // namespace

bool ParseAddressText(const wchar_t* text, size_t length, NetAddress* address) {
  NetAddress parsed;
  if (ParseIPv4(text, length, parsed.bytes)) {
    parsed.family = 4;
  } else if (ParseIPv6(text, length, parsed.bytes)) {
    parsed.family = 6;
  } else {
    return false;
  }
  *address = parsed;
  return true;
}

std::string AddressText(const NetAddress& address) {
  char text[kAddressTextSize];
  if (address.family == 4) FormatIPv4Address(text, address.bytes);
  else FormatIPv6Address(address.bytes, text);
  return text;
}

std::string AddressKey(const NetAddress& address) {
  return std::string(1, static_cast<char>(address.family)) +
         std::string(reinterpret_cast<const char*>(address.bytes), address.family == 4 ? 4 : 16);
}

AddressRange RangeOf(const NetAddress& address) {
  const unsigned char* b = address.bytes;
  if (address.family == 4) {
    if (AllZero(b, 4)) return AddressRange::kUnspecified;
    if (b[0] == 127) return AddressRange::kLoopback;
    if (b[0] == 169 && b[1] == 254) return AddressRange::kLinkLocal;
    if (b[0] == 10 || (b[0] == 172 && (b[1] & 0xf0) == 16) || (b[0] == 192 && b[1] == 168))
      return AddressRange::kPrivate;
    if (b[0] == 100 && (b[1] & 0xc0) == 64) return AddressRange::kShared;
    return AddressRange::kPublic;
  }
  if (AllZero(b, 15) && b[15] == 0) return AddressRange::kUnspecified;
  if (AllZero(b, 15) && b[15] == 1) return AddressRange::kLoopback;
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return AddressRange::kLinkLocal;
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return AddressRange::kSiteLocal;
  if ((b[0] & 0xfe) == 0xfc) return AddressRange::kUniqueLocal;
  if (b[0] == 0xff) return AddressRange::kMulticast;
  return AddressRange::kGlobal;
}

bool IsKeptAddress(const NetAddress& address) {
  AddressRange range = RangeOf(address);
  return range == AddressRange::kLoopback || range == AddressRange::kUnspecified;
}

bool MayStayInText(const NetAddress& address) {
  const unsigned char* b = address.bytes;
  if (IsKeptAddress(address)) return true;
  if (address.family == 4)
    return (b[0] == 192 && b[1] == 0 && b[2] == 2) || (b[0] == 198 && b[1] == 51 && b[2] == 100) ||
           (b[0] == 203 && b[1] == 0 && b[2] == 113);
  return b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0d && b[3] == 0xb8;
}

bool EmbeddedIPv4(const NetAddress& address, NetAddress* v4) {
  const unsigned char* b = address.bytes;
  if (address.family != 6) return false;
  const unsigned char* at = nullptr;
  unsigned char teredo[4];
  if (AllZero(b, 10) && b[10] == 0xff && b[11] == 0xff) at = b + 12;
  else if (AllZero(b, 12) && !AllZero(b + 12, 3)) at = b + 12;
  else if (b[0] == 0 && b[1] == 0x64 && b[2] == 0xff && b[3] == 0x9b && AllZero(b + 4, 8)) at = b + 12;
  else if (b[0] == 0x20 && b[1] == 0x02) at = b + 2;
  else if ((b[8] & ~0x02) == 0 && b[9] == 0 && b[10] == 0x5e && b[11] == 0xfe) at = b + 12;
  else if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0 && b[3] == 0) {
    for (int i = 0; i < 4; ++i) teredo[i] = static_cast<unsigned char>(~b[12 + i]);
    at = teredo;
  }
  if (at == nullptr) return false;
  v4->family = 4;
  for (int i = 0; i < 4; ++i) v4->bytes[i] = at[i];
  return true;
}

NetAddress PrefixOf(const NetAddress& address) {
  NetAddress prefix = address;
  for (int i = 8; i < 16; ++i) prefix.bytes[i] = 0;
  return prefix;
}

bool HardwareAddressOf(const NetAddress& address, unsigned char mac[6]) {
  const unsigned char* iid = address.bytes + 8;
  if (address.family != 6 || iid[3] != 0xff || iid[4] != 0xfe) return false;
  // Modified EUI-64: the universal/local bit of the first octet is inverted.
  mac[0] = iid[0] ^ 0x02;
  mac[1] = iid[1];
  mac[2] = iid[2];
  mac[3] = iid[5];
  mac[4] = iid[6];
  mac[5] = iid[7];
  return true;
}

NetAddress PlaceholderAddress(const NetAddress& address, int number) {
  NetAddress placeholder;
  placeholder.family = address.family;
  int high = (number >> 8) & 0xff, low = number & 0xff;
  if (address.family == 4) {
    switch (RangeOf(address)) {
      case AddressRange::kLinkLocal: SetIPv4(&placeholder, 169, 254, high, low); break;
      case AddressRange::kPrivate: SetIPv4(&placeholder, 10, 0, high, low); break;
      case AddressRange::kShared: SetIPv4(&placeholder, 100, 64, high, low); break;
      case AddressRange::kPublic:
        // The documentation ranges first: they belong to no one.
        if (number <= 254) SetIPv4(&placeholder, 192, 0, 2, number);
        else if (number <= 508) SetIPv4(&placeholder, 198, 51, 100, number - 254);
        else if (number <= 762) SetIPv4(&placeholder, 203, 0, 113, number - 508);
        else SetIPv4(&placeholder, 240, (number - 762) >> 16 & 0xff, (number - 762) >> 8 & 0xff, (number - 762) & 0xff);
        break;
      default: placeholder = address; break;  // kept ranges are never replaced
    }
    return placeholder;
  }
  unsigned char* b = placeholder.bytes;
  switch (RangeOf(address)) {
    case AddressRange::kLinkLocal:
      b[0] = 0xfe;
      b[1] = 0x80;
      break;
    case AddressRange::kSiteLocal:
      b[0] = 0xfe;
      b[1] = 0xc0;
      break;
    case AddressRange::kUniqueLocal: b[0] = 0xfd; break;
    case AddressRange::kMulticast:
      b[0] = 0xff;
      b[1] = address.bytes[1];
      break;
    case AddressRange::kGlobal:
      b[0] = 0x20;
      b[1] = 0x01;
      b[2] = 0x0d;
      b[3] = 0xb8;
      break;
    default: return address;
  }
  b[7] = static_cast<unsigned char>((number >> 16) & 0xff);
  b[14] = static_cast<unsigned char>(high);
  b[15] = static_cast<unsigned char>(low);
  return placeholder;
}

NetAddress HardwarePlaceholderAddress(const NetAddress& address, int hardware, int ordinal) {
  NetAddress placeholder = PlaceholderAddress(address, hardware);
  if (placeholder.family != 6 || IsKeptAddress(address)) return placeholder;
  placeholder.bytes[7] = static_cast<unsigned char>(ordinal & 0xff);
  placeholder.bytes[11] = 0xff;
  placeholder.bytes[12] = 0xfe;
  return placeholder;
}
