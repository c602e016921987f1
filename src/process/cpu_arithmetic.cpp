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

}  // namespace

uint64_t FileTimeCount(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

double FileTimeToDouble(const FILETIME& time) {
  return static_cast<double>(time.dwHighDateTime) * 4294967296.0 + static_cast<double>(time.dwLowDateTime);
}

int32_t IntervalCpuUsage(uint64_t timeNow, uint64_t timePrev, int64_t interval) {
  int64_t delta = static_cast<int64_t>(timeNow - timePrev);
  return static_cast<int32_t>(DivideTruncating(TimesHundredPlus(delta, interval / 2), interval));
}

int32_t TableCpuUsage(uint64_t thisDelta, uint64_t allDelta) {
  if (allDelta == 0) return 0;
  int64_t numerator = TimesHundredPlus(static_cast<int64_t>(thisDelta), 0);
  return static_cast<int32_t>(DivideTruncating(numerator, static_cast<int64_t>(allDelta)));
}

int32_t TotalCpuUsagePercent(double idleDelta, double kernelDelta, double userDelta) {
  double elapsed = kernelDelta + userDelta;
  if (elapsed == 0.0) return 0;
  double usage = 100.0 - 100.0 * idleDelta / elapsed;
  if (std::isnan(usage)) return 0;
  if (usage <= -2147483648.0) return INT32_MIN;
  if (usage >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(usage);
}

float ClockGHzFromCycles(uint64_t cycles) {
  const uint64_t kCyclesPerGHzSecond = 1000000000u;
  const uint64_t kCyclesPerHundredth = 10000000u;
  uint64_t whole = cycles / kCyclesPerGHzSecond;
  uint64_t hundredths = (cycles % kCyclesPerGHzSecond) / kCyclesPerHundredth;
  return static_cast<float>((static_cast<double>(hundredths) + 1.0) / 100.0 + static_cast<double>(whole));
}
