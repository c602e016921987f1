#include "net/address_text.h"

#include <cstdio>

#include "query/status.h"

int FormatIPv4Address(char* text, const unsigned char* bytes) {
  if (text == nullptr || bytes == nullptr) return kFailed;
  _snprintf(text, kAddressTextSize, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  text[kAddressTextSize - 1] = '\0';
  return 0;
}

int FormatIPv6Address(const unsigned char* bytes, char* text) {
  if (bytes == nullptr || text == nullptr) return kFailed;
  unsigned groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = (bytes[2 * i] << 8) | bytes[2 * i + 1];
  _snprintf(text, kAddressTextSize, "%x:%x:%x:%x:%x:%x:%x:%x", groups[0], groups[1], groups[2], groups[3], groups[4],
            groups[5], groups[6], groups[7]);
  text[kAddressTextSize - 1] = '\0';
  return 0;
}
