// Decimal texts of doubles, written by our own code in the forms the
// platform's runtime (msvcrt) gives under the C locale. Not by its printf:
// the runtime's locale belongs to the whole process, and a host that sets a
// locale with a decimal comma would otherwise make the report unparseable.
#pragma once

#include <cstddef>

// Room for the longest text of either form: the 309 integer digits of the
// largest double, a sign, a point and six decimals, and the terminator.
constexpr size_t kNumberTextSize = 320;

// What "%.*f" writes with `decimals` (0 to 6) places: the value's exact
// decimal expansion rounded half away from zero at the last place, "-" for
// a set sign bit (so "-0.00"), and msvcrt's texts for infinities and NaNs
// ("1.#INF00", "-1.#IND00", "1.#QNAN0", cut and rounded as "1.#J" at two
// places). Writes at most size - 1 characters and a terminator; returns the
// length written.
size_t FormatFixed(char* out, size_t size, double value, int decimals);

// What "%e" writes: one digit, a point, six decimals rounded half away from
// zero, "e", the exponent's sign and at least three exponent digits
// ("1.234568e+009"). Same limits and result as FormatFixed.
size_t FormatExponent(char* out, size_t size, double value);
