#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "cJSON.h"
#include "query/number_text.h"
#include "query/report_printer.h"
#include "query/text_helpers.h"

namespace {

double FromBits(uint64_t bits) {
  double value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

const double kInfinity = std::numeric_limits<double>::infinity();
// The runtime's default NaN (0 * infinity): sign set, no payload.
const double kIndefinite = FromBits(0xFFF8000000000000ull);
const double kNegativeNaN = FromBits(0xFFFEBCA0261692B5ull);
const double kQuietNaN = FromBits(0x7FF8000000000000ull);

std::string Fixed(double value, int decimals) {
  char text[kNumberTextSize];
  size_t length = FormatFixed(text, sizeof text, value, decimals);
  EXPECT_EQ(length, strlen(text));
  return text;
}

std::string Exponent(double value) {
  char text[kNumberTextSize];
  size_t length = FormatExponent(text, sizeof text, value);
  EXPECT_EQ(length, strlen(text));
  return text;
}

// A form of the runtime's printf: which of our routines stands for it.
struct Form {
  const char* format;
  int decimals;  // -1 for "%e"
};
const Form kForms[] = {{"%.0f", 0}, {"%.2f", 2}, {"%f", 6}, {"%e", -1}};

std::string Ours(const Form& form, double value) {
  return form.decimals < 0 ? Exponent(value) : Fixed(value, form.decimals);
}

std::string Runtime(const Form& form, double value) {
  char text[kNumberTextSize + 8];
  _snprintf(text, sizeof text - 1, form.format, value);
  text[sizeof text - 1] = '\0';
  return text;
}

TEST(NumberText, WritesWhatTheRuntimeWritesUnderTheCLocale) {
  struct Case {
    double value;
    int decimals;  // -1 for "%e"
    const char* expected;
  } cases[] = {
      // Whole numbers, in full beyond 2^53 and beyond 64 bits: the exact value.
      {0.0, 0, "0"},
      {-7.0, 0, "-7"},
      {4294967296.0, 0, "4294967296"},
      {18446744073709551616.0, 0, "18446744073709551616"},
      {1e23, 0, "99999999999999991611392"},
      {DBL_MAX, 0,
       "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154045895"
       "35143824642343213268894641827684675467035375169860499105765512820762454900903893289440758685084551339423045832"
       "36903222948165808559332123348274797826204144723168738177180919299881250404026184124858368"},
      // Half away from zero, on the exact value: 0.125 and 2.5 are exact ties,
      // 2.675 lies just below one.
      {0.125, 2, "0.13"},
      {1.125, 2, "1.13"},
      {0.375, 2, "0.38"},
      {2.675, 2, "2.67"},
      {1.005, 2, "1.00"},
      {0.5, 0, "1"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {1023.995, 2, "1024.00"},
      {1048575.0 / 1024.0, 2, "1024.00"},
      {2.5, 6, "2.500000"},
      {1.0 / 3.0, 6, "0.333333"},
      {2.0 / 3.0, 6, "0.666667"},
      {999999.9999999, 6, "1000000.000000"},
      {static_cast<double>(2.6f), 6, "2.600000"},
      {5.0000001e-7, 6, "0.000001"},
      {5e-7, 6, "0.000000"},  // the double lies just below 5e-7
      // The sign bit is written whatever the digits.
      {-0.0, 0, "-0"},
      {-0.0, 2, "-0.00"},
      {-0.001, 2, "-0.00"},
      // "%e": seven significant digits, a three-digit exponent.
      {1234567890.5, -1, "1.234568e+009"},
      {4294967296.5, -1, "4.294967e+009"},
      {2.5e-7, -1, "2.500000e-007"},
      {9.9999995e-7, -1, "9.999999e-007"},
      {9.99999951e-7, -1, "1.000000e-006"},
      {-1.5e300, -1, "-1.500000e+300"},
      {DBL_MAX, -1, "1.797693e+308"},
      {FromBits(1), -1, "4.940656e-324"},
      {0.0, -1, "0.000000e+000"},
      {-0.0, -1, "-0.000000e+000"},
      {1e21, -1, "1.000000e+021"},
      // msvcrt's texts for what is not a number.
      {kInfinity, 6, "1.#INF00"},
      {-kInfinity, 6, "-1.#INF00"},
      {kInfinity, 2, "1.#J"},
      {kInfinity, 0, "1"},
      {kInfinity, -1, "1.#INF00e+000"},
      {kIndefinite, 6, "-1.#IND00"},
      {kIndefinite, 2, "-1.#J"},
      {kQuietNaN, 6, "1.#QNAN0"},
      {kQuietNaN, 2, "1.#R"},
      {kNegativeNaN, 6, "-1.#IND00"},
  };
  for (const Case& c : cases) {
    std::string ours = c.decimals < 0 ? Exponent(c.value) : Fixed(c.value, c.decimals);
    EXPECT_EQ(ours, c.expected) << c.expected;
  }
}

// The runtime's own printf under the C locale as the oracle, over values of
// every size: whole numbers, byte counts divided by powers of two, rates with
// fractions, tiny and huge magnitudes, and doubles of any bits.
TEST(NumberText, AgreesWithTheRuntimesPrintfOverManyValues) {
  ASSERT_STREQ(setlocale(LC_ALL, nullptr), "C");
  std::mt19937_64 draws(20261222);
  int compared = 0;
  auto check = [&](double value) {
    for (const Form& form : kForms) {
      ASSERT_EQ(Ours(form, value), Runtime(form, value)) << form.format << " of bits 0x" << std::hex << [&] {
        uint64_t bits;
        memcpy(&bits, &value, sizeof bits);
        return bits;
      }();
      ++compared;
    }
  };
  for (int i = 0; i < 20000; ++i) {
    uint64_t bytes = draws() >> (draws() % 64);
    check(static_cast<double>(bytes));
    check(static_cast<double>(bytes) / 1024.0);
    check(static_cast<double>(bytes) / 1048576.0);
    check(static_cast<double>(bytes) / 1073741824.0);
    check(static_cast<double>(static_cast<float>(static_cast<double>(draws() % 6000000) / 1000000.0)));
    check(std::ldexp(static_cast<double>(draws() >> 11), static_cast<int>(draws() % 120) - 100));
    check(FromBits(draws()));
  }
  printf("%d texts compared with the runtime's\n", compared);
}

// A host whose locale writes decimal commas: every number and size text
// stays as the C locale writes it, and the host's locale stays its own.
TEST(NumberText, TheHostsLocaleReachesNoNumber) {
  const char* locales[] = {"German_Germany.1252", "French_France.1252", "Spanish_Spain.1252"};
  for (const char* name : locales) {
    const char* set = setlocale(LC_ALL, name);
    ASSERT_NE(set, nullptr) << "the runtime does not know the locale " << name;
    std::string hostsLocale = set;
    char probe[32];
    _snprintf(probe, sizeof probe, "%.2f", 1.5);
    probe[sizeof probe - 1] = '\0';
    ASSERT_STREQ(probe, "1,50") << name << ": the locale writes no decimal comma, so it proves nothing";

    char size[kByteSizeTextSize];
    EXPECT_STREQ(FormatByteSize(size, 1610612736.0), "1.50 GB") << name;
    EXPECT_STREQ(FormatByteSize(size, 1536.0), "1.50 KB") << name;
    char number[400];
    FormatReportNumber(number, sizeof number, static_cast<double>(2.6f));
    EXPECT_STREQ(number, "2.600000") << name;
    FormatReportNumber(number, sizeof number, 1234567890.5);
    EXPECT_STREQ(number, "1.234568e+009") << name;
    cJSON* root = cJSON_CreateObject();
    cJSON_AddNumberToObject(root, "freq", 3.25);
    char* text = PrintReport(root);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "{\n\t\"freq\":\t3.250000\n}") << name;
    FreeReportText(text);
    cJSON_Delete(root);
    EXPECT_EQ(std::string(setlocale(LC_ALL, nullptr)), hostsLocale) << name;
  }
  setlocale(LC_ALL, "C");
}

TEST(NumberText, CutsToTheBufferAndTerminates) {
  char text[6];
  memset(text, '#', sizeof text);
  EXPECT_EQ(FormatFixed(text, sizeof text, 123456.789, 2), 5u);
  EXPECT_STREQ(text, "12345");
  EXPECT_EQ(FormatExponent(text, 1, 1.5), 0u);
  EXPECT_STREQ(text, "");
}

}  // namespace
