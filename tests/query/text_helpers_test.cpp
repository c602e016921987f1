#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "cJSON.h"
#include "query/text_helpers.h"
#include "report_text.h"

namespace {

TEST(FormatByteSize, PicksTheUnitByPowersOfTwo) {
  const struct {
    double bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.00 KB"},
      {1048575, "1024.00 KB"},
      {1048576, "1.00 MB"},
      {268435456, "256.00 MB"},
      {1073741824, "1.00 GB"},
      {1099511627776.0, "1024.00 GB"},
      {18446744073709549568.0, "17179869184.00 GB"},
  };
  for (const auto& c : cases) {
    char buffer[kByteSizeTextSize];
    EXPECT_STREQ(FormatByteSize(buffer, c.bytes), c.text) << c.bytes;
  }
}

TEST(WideToAnsi, ConvertsAGuidTextIntoAZeroFilledBuffer) {
  const wchar_t* guid = L"{4D36E968-E325-11CE-BFC1-08002BE10318}";
  char buffer[2 * 38 + 1] = {};
  EXPECT_EQ(WideToAnsi(buffer, guid, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "{4D36E968-E325-11CE-BFC1-08002BE10318}");
}

// The buffer starts filled: a terminator or any other byte written shows.
TEST(WideToAnsi, EmptySourceLeavesTheBufferAsItWas) {
  const struct {
    char before[4];
    int size;
  } cases[] = {
      {{'a', 'b', 'c', '\0'}, 4},
      {{'a', 'b', 'c', 'd'}, 4},
      {{'a', 'b', 'c', 'd'}, 1},
  };
  for (const auto& c : cases) {
    char buffer[4];
    memcpy(buffer, c.before, sizeof buffer);
    EXPECT_EQ(WideToAnsi(buffer, L"", c.size), buffer) << c.size;
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(c.before, sizeof c.before)) << c.size;
  }
}

// A surrogate pair converts to two bytes ("??" in code page 1252); one
// that does not fit is dropped whole, never split into a lone half.
TEST(WideToAnsi, SurrogatePairOnTheBoundIsDroppedWhole) {
  const wchar_t* text = L"ab\U0001F600";
  ASSERT_EQ(ToAnsi(text).size(), 4u);
  char buffer[8];
  memset(buffer, 'x', sizeof buffer);
  WideToAnsi(buffer, text, 4);  // room for three bytes and the terminator
  EXPECT_STREQ(buffer, "ab");
  memset(buffer, 'x', sizeof buffer);
  WideToAnsi(buffer, text, 5);
  EXPECT_EQ(std::string(buffer), ToAnsi(text));
}

// The bytes written out for each code page a CTest entry runs this in:
// 1252 (vantrel_query_tests), 932 (_cp932: the trail byte of U+8868 is the
// backslash) and 65001 (_utf8).
TEST(WideToAnsi, ConvertsToTheAnsiCodePage) {
  const struct {
    UINT codePage;
    const wchar_t* text;
    const char* bytes;
  } cases[] = {
      {1252, L"caf\u00e9", "caf\xe9"},
      {932, L"\u8868\u793a", "\x95\x5c\x8e\xa6"},
      {65001, L"caf\u00e9\u8868", "caf\xc3\xa9\xe8\xa1\xa8"},
  };
  const UINT acp = GetACP();
  bool ran = false;
  for (const auto& c : cases) {
    if (c.codePage != acp) continue;
    char buffer[16] = {};
    EXPECT_EQ(WideToAnsi(buffer, c.text, sizeof buffer), buffer);
    EXPECT_EQ(std::string(buffer), c.bytes) << c.codePage;
    ran = true;
  }
  EXPECT_TRUE(ran) << "no bytes written out for code page " << acp;
}

TEST(WideToAnsi, TextThatDoesNotFitIsCutAndTerminatedInsideTheBuffer) {
  char buffer[8];
  memset(buffer, 'x', sizeof buffer);
  WideToAnsi(buffer, L"0123456789", 6);
  EXPECT_STREQ(buffer, "01234");
  EXPECT_EQ(buffer[6], 'x');
  EXPECT_EQ(buffer[7], 'x');
}

TEST(AddAnsiStringFromWide, AddsTheConvertedMember) {
  cJSON* object = cJSON_CreateObject();
  AddAnsiStringFromWide(object, "name", L"Intel(R) Ethernet");
  AddAnsiStringFromWide(object, "empty", L"");
  EXPECT_EQ(PrintedText(object), "{\n\t\"name\":\t\"Intel(R) Ethernet\",\n\t\"empty\":\t\"\"\n}");
  cJSON_Delete(object);
}

}  // namespace
