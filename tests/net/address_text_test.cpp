#include <gtest/gtest.h>

#include <string>

#include "net/address_text.h"

namespace {

TEST(FormatIPv4Address, DottedDecimalInByteOrder) {
  const struct {
    unsigned char bytes[4];
    const char* text;
  } cases[] = {
      {{192, 168, 0, 1}, "192.168.0.1"},
      {{10, 0, 0, 2}, "10.0.0.2"},
      {{0, 0, 0, 0}, "0.0.0.0"},
      {{255, 255, 255, 255}, "255.255.255.255"},
  };
  for (const auto& c : cases) {
    char text[kAddressTextSize];
    EXPECT_EQ(FormatIPv4Address(text, c.bytes), 0);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(FormatIPv6Address, EightLowerCaseGroupsNeverShortened) {
  const struct {
    unsigned char bytes[16];
    const char* text;
  } cases[] = {
      {{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x0c, 0x29, 0xff, 0xfe, 0x12, 0xab, 0xcd}, "fe80:0:0:0:20c:29ff:fe12:abcd"},
      {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:db8:0:0:0:0:0:1"},
      {{0x20, 0x01, 0x0d, 0xb8, 0x1a, 0x05, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0}, "2001:db8:1a05:102:0:0:0:0"},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "0:0:0:0:0:0:0:1"},
      // An IPv4-mapped address keeps the hexadecimal form.
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 168, 1, 10}, "0:0:0:0:0:ffff:c0a8:10a"},
      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
       "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
  };
  for (const auto& c : cases) {
    char text[kAddressTextSize];
    EXPECT_EQ(FormatIPv6Address(c.bytes, text), 0);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(FormatAddress, MissingArgumentsAreRefused) {
  unsigned char bytes[16] = {};
  char text[kAddressTextSize] = "untouched";
  EXPECT_EQ(FormatIPv4Address(nullptr, bytes), -1);
  EXPECT_EQ(FormatIPv4Address(text, nullptr), -1);
  EXPECT_EQ(FormatIPv6Address(nullptr, text), -1);
  EXPECT_EQ(FormatIPv6Address(bytes, nullptr), -1);
  EXPECT_STREQ(text, "untouched");
}

}  // namespace
