#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cJSON.h"
#include "fault_injection.h"
#include "query/report_printer.h"
#include "report_text.h"

namespace {

struct NumberCase {
  double value;
  const char* text;
};

TEST(ReportPrinter, NumbersFollowTheIntegerFixedAndExponentRules) {
  const NumberCase cases[] = {
      {0, "0"},
      {-7, "-7"},
      {2.5, "2.500000"},
      {2147483647.0, "2147483647"},
      {-2147483648.0, "-2147483648"},
      {4294967296.0, "4294967296"},
      {-4294967296.0, "-4294967296"},
      {1e15, "1000000000000000"},
      {1234567890.5, "1.234568e+009"},
      {0.0000005, "5.000000e-007"},
      {-0.25, "-0.250000"},
      {999999999.5, "999999999.500000"},
      {3.01f, "3.010000"},
      // Within 2^-52 of a whole number counts as whole; just beyond it does not.
      {-1e-16, "0"},
      {3e-16, "3.000000e-016"},
      // The exponent form goes by magnitude, from 1e-6 exclusive.
      {-1234567890.5, "-1.234568e+009"},
      {0.000001, "0.000001"},
  };
  for (const NumberCase& c : cases) {
    cJSON* number = cJSON_CreateNumber(c.value);
    EXPECT_EQ(PrintedText(number), c.text) << "value " << c.value;
    cJSON_Delete(number);
  }
}

TEST(ReportPrinter, StringsEscapeQuotesBackslashesAndControlBytesOnly) {
  cJSON* s = cJSON_CreateString("a\"b\\c\b\f\n\r\t\x01\x1f \x7f\xe9/");
  EXPECT_EQ(PrintedText(s), "\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\\u001f \x7f\xe9/\"");
  cJSON_Delete(s);
}

// In a single-byte code page every byte is a character of its own: the
// escapes of the report, byte for byte, over the whole byte range.
TEST(ReportPrinter, SingleByteCodePageEscapesEveryByteByItsOwnRule) {
  if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252";
  for (int byte = 1; byte <= 0xFF; ++byte) {
    const char text[2] = {static_cast<char>(byte), '\0'};
    std::string expected;
    switch (byte) {
      case '"': expected = "\\\""; break;
      case '\\': expected = "\\\\"; break;
      case '\b': expected = "\\b"; break;
      case '\f': expected = "\\f"; break;
      case '\n': expected = "\\n"; break;
      case '\r': expected = "\\r"; break;
      case '\t': expected = "\\t"; break;
      default: {
        char escaped[8];
        snprintf(escaped, sizeof escaped, "\\u%04x", byte);
        expected = byte < 0x20 ? std::string(escaped) : std::string(text);
      }
    }
    cJSON* s = cJSON_CreateString(text);
    EXPECT_EQ(PrintedText(s), "\"" + expected + "\"") << byte;
    cJSON_Delete(s);
  }
}

// Out of memory at any of the printer's allocations: no text, and nothing of
// it left allocated.
TEST(ReportPrinter, OutOfMemoryGivesNoTextAndKeepsNothing) {
  cJSON* root = cJSON_CreateObject();
  const std::string big(1000, 'p');
  for (int i = 0; i < 20; ++i) cJSON_AddStringToObject(root, "s", big.c_str());
  fakes::ResetFaults();
  char* whole = PrintReport(root);
  ASSERT_NE(whole, nullptr);
  EXPECT_GT(strlen(whole), 20000u);
  FreeReportText(whole);
  const int allocations = fakes::CallCount("query_platform::realloc");
  ASSERT_GE(allocations, 3);
  for (int n = 1; n <= allocations; ++n) {
    fakes::ResetFaults();
    fakes::FailOperation("query_platform::realloc", n);
    EXPECT_EQ(PrintReport(root), nullptr) << "allocation " << n;
    EXPECT_EQ(fakes::Outstanding("block"), 0) << "allocation " << n;
  }
  fakes::ResetFaults();
  cJSON_Delete(root);
}

TEST(ReportPrinter, ContainersUseTabsAndOneLineArrays) {
  cJSON* root = cJSON_CreateObject();
  EXPECT_EQ(PrintedText(root), "{\n}");
  cJSON* inner = cJSON_AddObjectToObject(root, "o");
  cJSON_AddArrayToObject(root, "empty");
  cJSON* list = cJSON_AddArrayToObject(root, "list");
  cJSON_AddItemToArray(list, cJSON_CreateNumber(1));
  cJSON_AddItemToArray(list, cJSON_CreateString("x"));
  cJSON_AddItemToObject(inner, "k", cJSON_CreateString("v"));
  cJSON_AddObjectToObject(inner, "e");
  EXPECT_EQ(PrintedText(root),
            "{\n\t\"o\":\t{\n\t\t\"k\":\t\"v\",\n\t\t\"e\":\t{\n\t\t}\n\t},\n\t\"empty\":\t[],\n"
            "\t\"list\":\t[1, \"x\"]\n}");
  cJSON_Delete(root);
}

TEST(ReportPrinter, DuplicateKeysAreKeptInOrder) {
  cJSON* root = cJSON_CreateObject();
  cJSON_AddItemToObject(root, "k", cJSON_CreateNumber(1));
  cJSON_AddItemToObject(root, "k", cJSON_CreateNumber(2));
  EXPECT_EQ(PrintedText(root), "{\n\t\"k\":\t1,\n\t\"k\":\t2\n}");
  cJSON_Delete(root);
}

TEST(ReportPrinter, ObjectsInsideArraysOpenOnTheArrayLine) {
  cJSON* root = cJSON_CreateObject();
  cJSON* devices = cJSON_AddArrayToObject(root, "devices");
  cJSON* entry = cJSON_CreateObject();
  cJSON_AddStringToObject(entry, "class", "CLASS");
  cJSON_AddStringToObject(entry, "desc", "DESC");
  cJSON_AddStringToObject(entry, "guid", "GUID");
  cJSON* names = cJSON_AddArrayToObject(entry, "list");
  cJSON_AddItemToArray(names, cJSON_CreateString("NAME1"));
  cJSON_AddItemToArray(names, cJSON_CreateString("NAME2"));
  cJSON_AddItemToArray(devices, entry);
  EXPECT_EQ(
      PrintedText(root),
      "{\n\t\"devices\":\t[{\n\t\t\t\"class\":\t\"CLASS\",\n\t\t\t\"desc\":\t\"DESC\",\n\t\t\t\"guid\":\t\"GUID\",\n"
      "\t\t\t\"list\":\t[\"NAME1\", \"NAME2\"]\n\t\t}]\n}");
  cJSON_AddItemToArray(devices, cJSON_CreateObject());
  EXPECT_NE(PrintedText(root).find("\t\t}, {\n\t\t}]\n}"), std::string::npos);
  cJSON_Delete(root);
}

TEST(ReportPrinter, MissingItemsLeaveTheirSiblingsInOrder) {
  cJSON* root = cJSON_CreateObject();
  cJSON_AddItemToObject(root, "a", cJSON_CreateNumber(1));
  cJSON_AddItemToObject(root, "missing", nullptr);
  cJSON_AddItemToObject(root, "b", cJSON_CreateNumber(2));
  EXPECT_EQ(PrintedText(root), "{\n\t\"a\":\t1,\n\t\"b\":\t2\n}");
  cJSON_Delete(root);
}

}  // namespace
