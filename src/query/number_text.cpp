#include "query/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kMostDecimals = 6;
constexpr int kExponentDecimals = 6;

// A non-negative whole number in base 10^9, least significant limb first.
// The largest one made here, a 53-bit mantissa times 5^1074 (the smallest
// subnormal's denominator turned decimal), has 767 digits.
constexpr uint32_t kLimbBase = 1000000000u;
constexpr int kMaxLimbs = 90;
struct BigDecimal {
  uint32_t limb[kMaxLimbs];
  int count = 0;
};

void MultiplyBy(BigDecimal& n, uint32_t factor) {
  uint64_t carry = 0;
  for (int i = 0; i < n.count; ++i) {
    uint64_t product = static_cast<uint64_t>(n.limb[i]) * factor + carry;
    n.limb[i] = static_cast<uint32_t>(product % kLimbBase);
    carry = product / kLimbBase;
  }
  while (carry != 0 && n.count < kMaxLimbs) {
    n.limb[n.count++] = static_cast<uint32_t>(carry % kLimbBase);
    carry /= kLimbBase;
  }
}

// Multiplies by base^power in steps whose products fit 64 bits:
// (10^9 - 1) * 2^29 and (10^9 - 1) * 5^13 both do.
void MultiplyByPower(BigDecimal& n, uint32_t base, int power) {
  const int step = base == 2 ? 29 : 13;
  const uint32_t stepFactor = base == 2 ? (1u << 29) : 1220703125u;
  for (; power >= step; power -= step) MultiplyBy(n, stepFactor);
  uint32_t rest = 1;
  for (; power > 0; --power) rest *= base;
  if (rest != 1) MultiplyBy(n, rest);
}

// Decimal digits of a double's magnitude, exactly: a finite double is
// m * 2^e, which is the whole number m * 5^-e shifted -e places right when
// e < 0. The digits have no leading zeros ("0" for zero).
struct ExactDigits {
  char digit[800];
  int length = 0;
  int fractional = 0;  // how many of the digits stand after the point
};

void AppendLimb(ExactDigits& out, uint32_t limb, bool padded) {
  char reversed[9];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + limb % 10);
    limb /= 10;
  } while (limb != 0);
  if (padded)
    while (n < 9) reversed[n++] = '0';
  while (n > 0) out.digit[out.length++] = reversed[--n];
}

void ReadExactDigits(double magnitude, ExactDigits& out) {
  out.length = 0;
  out.fractional = 0;
  int exponent = 0;
  double fraction = frexp(magnitude, &exponent);
  uint64_t mantissa = static_cast<uint64_t>(ldexp(fraction, 53));
  exponent -= 53;
  if (mantissa == 0) {
    out.digit[out.length++] = '0';
    return;
  }
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++exponent;
  }
  BigDecimal n;
  n.limb[0] = static_cast<uint32_t>(mantissa % kLimbBase);
  n.limb[1] = static_cast<uint32_t>(mantissa / kLimbBase);
  n.count = n.limb[1] != 0 ? 2 : 1;
  if (exponent >= 0) {
    MultiplyByPower(n, 2, exponent);
  } else {
    MultiplyByPower(n, 5, -exponent);
    out.fractional = -exponent;
  }
  AppendLimb(out, n.limb[n.count - 1], false);
  for (int i = n.count - 2; i >= 0; --i) AppendLimb(out, n.limb[i], true);
}

// Adds one at the last of `length` digits, carrying; true when the carry
// runs out of the first digit (all nines), which the caller writes as a 1.
bool RoundUp(char* digits, int length) {
  for (int i = length - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

// Collects a text and copies what fits into the caller's buffer.
struct Text {
  char data[kNumberTextSize + 16];
  size_t length = 0;
  void Add(char c) {
    if (length < sizeof data - 1) data[length++] = c;
  }
  void Add(const char* text, size_t count) {
    for (size_t i = 0; i < count; ++i) Add(text[i]);
  }
  size_t CopyTo(char* out, size_t size) const {
    if (out == nullptr || size == 0) return 0;
    size_t n = length < size - 1 ? length : size - 1;
    memcpy(out, data, n);
    out[n] = '\0';
    return n;
  }
};

// The runtime writes a non-finite value as "1.#INF", "-1.#IND" (a NaN with
// its sign set, such as the default NaN of 0 * infinity) or "1.#QNAN", and
// fits it to the places asked for as if the letters were digits: padded with
// zeros, or cut and the last kept character raised by one when the next is
// '5' or above ("1.#INF" at two places is "1.#J"; at none, "1").
void AddNonFinite(Text& text, double value, int decimals) {
  const bool negative = std::signbit(value);
  const char* tail = std::isinf(value) ? "#INF" : negative ? "#IND" : "#QNAN";
  if (negative) text.Add('-');
  text.Add('1');
  if (decimals == 0) return;
  text.Add('.');
  const int tailLength = static_cast<int>(strlen(tail));
  if (decimals >= tailLength) {
    text.Add(tail, static_cast<size_t>(tailLength));
    for (int i = tailLength; i < decimals; ++i) text.Add('0');
    return;
  }
  char kept[8];
  memcpy(kept, tail, static_cast<size_t>(decimals));
  if (tail[decimals] >= '5') ++kept[decimals - 1];
  text.Add(kept, static_cast<size_t>(decimals));
}

int Clamp(int decimals) { return decimals < 0 ? 0 : decimals > kMostDecimals ? kMostDecimals : decimals; }

}  // namespace

size_t FormatFixed(char* out, size_t size, double value, int decimals) {
  decimals = Clamp(decimals);
  Text text;
  if (!std::isfinite(value)) {
    AddNonFinite(text, value, decimals);
    return text.CopyTo(out, size);
  }
  if (std::signbit(value)) text.Add('-');
  ExactDigits exact;
  ReadExactDigits(std::fabs(value), exact);

  // At least one digit before the point: "0.05" is the digits "005", two of
  // them fractional. The smallest subnormal has 1074 fractional digits.
  char digits[1100];
  int length = 0;
  for (int i = exact.length; i <= exact.fractional; ++i) digits[length++] = '0';
  memcpy(digits + length, exact.digit, static_cast<size_t>(exact.length));
  length += exact.length;
  int fractional = exact.fractional;

  // Rounded half away from zero on the exact value: up when the first digit
  // dropped is 5 or more.
  if (fractional > decimals) {
    const int kept = length - (fractional - decimals);
    const bool up = digits[kept] >= '5';
    length = kept;
    fractional = decimals;
    if (up && RoundUp(digits, length)) {
      memmove(digits + 1, digits, static_cast<size_t>(length));
      digits[0] = '1';
      ++length;
    }
  }
  const int whole = length - fractional;
  int first = 0;
  while (first < whole - 1 && digits[first] == '0') ++first;
  text.Add(digits + first, static_cast<size_t>(whole - first));
  if (decimals > 0) {
    text.Add('.');
    text.Add(digits + whole, static_cast<size_t>(fractional));
    for (int i = fractional; i < decimals; ++i) text.Add('0');
  }
  return text.CopyTo(out, size);
}

size_t FormatExponent(char* out, size_t size, double value) {
  Text text;
  if (!std::isfinite(value)) {
    AddNonFinite(text, value, kExponentDecimals);
    text.Add("e+000", 5);
    return text.CopyTo(out, size);
  }
  if (std::signbit(value)) text.Add('-');
  ExactDigits exact;
  ReadExactDigits(std::fabs(value), exact);

  constexpr int kSignificant = 1 + kExponentDecimals;
  char digits[kSignificant];
  int exponent = 0;
  if (exact.length == 1 && exact.digit[0] == '0') {
    memset(digits, '0', sizeof digits);
  } else {
    exponent = exact.length - 1 - exact.fractional;
    for (int i = 0; i < kSignificant; ++i) digits[i] = i < exact.length ? exact.digit[i] : '0';
    if (exact.length > kSignificant && exact.digit[kSignificant] >= '5' && RoundUp(digits, kSignificant)) {
      // 9.9999995 rounds to 10.000000, written 1.000000 one power up.
      digits[0] = '1';
      ++exponent;
    }
  }
  text.Add(digits[0]);
  text.Add('.');
  text.Add(digits + 1, kExponentDecimals);
  text.Add('e');
  text.Add(exponent < 0 ? '-' : '+');
  int magnitude = exponent < 0 ? -exponent : exponent;
  char reversed[8];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (n < 3) reversed[n++] = '0';
  while (n > 0) text.Add(reversed[--n]);
  return text.CopyTo(out, size);
}
