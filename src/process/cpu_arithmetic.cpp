#include "process/cpu_arithmetic.h"

#include <cmath>

namespace {

// Truncating signed division that also survives INT64_MIN / -1 (it wraps).
int64_t DivideTruncating(int64_t numerator, int64_t denominator) {
  if (denominator == -1) return static_cast<int64_t>(0 - static_cast<uint64_t>(numerator));
  return numerator / denominator;
}

// a x 100 + b as a wrapping 64-bit count, read back as signed.
int64_t TimesHundredPlus(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * 100u + static_cast<uint64_t>(b));
}

int32_t BoundedUsage(int64_t usage) {
  if (usage < 0) return 0;
  return usage > kMaxCpuUsage ? kMaxCpuUsage : static_cast<int32_t>(usage);
}

}  // namespace

uint64_t FileTimeCount(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

double FileTimeToDouble(const FILETIME& time) {
  return static_cast<double>(time.dwHighDateTime) * 4294967296.0 + static_cast<double>(time.dwLowDateTime);
}

int32_t IntervalCpuUsage(uint64_t timeNow, uint64_t timePrev, int64_t interval) {
  int64_t delta = static_cast<int64_t>(timeNow - timePrev);
  return BoundedUsage(DivideTruncating(TimesHundredPlus(delta, interval / 2), interval));
}

int32_t TableCpuUsage(uint64_t thisDelta, uint64_t allDelta) {
  if (allDelta == 0) return 0;
  int64_t numerator = TimesHundredPlus(static_cast<int64_t>(thisDelta), 0);
  return BoundedUsage(DivideTruncating(numerator, static_cast<int64_t>(allDelta)));
}

int32_t TotalCpuUsagePercent(double idleDelta, double kernelDelta, double userDelta) {
  double elapsed = kernelDelta + userDelta;
  if (elapsed == 0.0) return 0;
  double usage = 100.0 - 100.0 * idleDelta / elapsed;
  if (std::isnan(usage) || usage <= 0.0) return 0;
  if (usage >= kMaxCpuUsage) return kMaxCpuUsage;
  return static_cast<int32_t>(usage);
}

uint64_t CyclesPerSecond(uint64_t cycles, uint64_t ticks, uint64_t ticksPerSecond) {
  // The 128-bit product in two halves, from 32-bit pieces.
  const uint64_t kLow = 0xFFFFFFFFu;
  uint64_t a0 = cycles & kLow, a1 = cycles >> 32, b0 = ticksPerSecond & kLow, b1 = ticksPerSecond >> 32;
  uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  uint64_t middle = (p00 >> 32) + (p01 & kLow) + (p10 & kLow);
  uint64_t low = (middle << 32) | (p00 & kLow);
  uint64_t high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
  if (high >= ticks) return UINT64_MAX;
  // Long division of high:low by ticks, one bit at a time; high < ticks
  // keeps the quotient within 64 bits.
  uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    bool carry = (high >> 63) != 0;
    high = (high << 1) | (low >> 63);
    low <<= 1;
    quotient <<= 1;
    if (carry || high >= ticks) {
      high -= ticks;
      quotient |= 1;
    }
  }
  return quotient;
}

float ClockGHzFromCycles(uint64_t cycles) {
  const uint64_t kCyclesPerGHzSecond = 1000000000u;
  const uint64_t kCyclesPerHundredth = 10000000u;
  uint64_t whole = cycles / kCyclesPerGHzSecond;
  uint64_t hundredths = (cycles % kCyclesPerGHzSecond) / kCyclesPerHundredth;
  return static_cast<float>((static_cast<double>(hundredths) + 1.0) / 100.0 + static_cast<double>(whole));
}
