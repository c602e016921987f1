// The arithmetic of CPU usage and clock measurement, over plain values.
// Every result is a defined integer whatever the samples: differences and
// products wrap as 64-bit counts, and a division by zero never happens.
#pragma once

#include <windows.h>

#include <cstdint>

// A FILETIME as one 64-bit count of 100 ns.
uint64_t FileTimeCount(const FILETIME& time);
// The same count as a double (high half x 4294967296 + low half).
double FileTimeToDouble(const FILETIME& time);

// A usage is a share of the whole machine: whatever the samples say (times
// that went backwards, a sample taken a little late), it lies within 0..100.
constexpr int32_t kMaxCpuUsage = 100;

// Usage from a process's own times: ((now - prev) x 100 + interval / 2) /
// interval in signed 64-bit, truncating, bounded to 0..100. `interval` is the
// wall-clock time between the samples and must not be 0.
int32_t IntervalCpuUsage(uint64_t timeNow, uint64_t timePrev, int64_t interval);

// Usage from the system process table: thisDelta x 100 / allDelta in signed
// 64-bit, truncating, bounded to 0..100; 0 when allDelta is 0.
int32_t TableCpuUsage(uint64_t thisDelta, uint64_t allDelta);

// The machine's usage, 100 - 100 x idle / (kernel + user), over the deltas of
// two system-times samples (kernel time includes idle time), truncated and
// bounded to 0..100 (counters that went backwards give no -1, which stands
// for times that cannot be read). When kernel and user time did not advance
// there is nothing to measure: 0.
int32_t TotalCpuUsagePercent(double idleDelta, double kernelDelta, double userDelta);

// The counter cycles of one second: cycles x ticksPerSecond / ticks, where
// `ticks` is the performance counter's advance over the same interval
// (exact in 128 bits; a quotient beyond 64 bits saturates). `ticks` must
// not be 0.
uint64_t CyclesPerSecond(uint64_t cycles, uint64_t ticks, uint64_t ticksPerSecond);

// The clock rate in GHz from the time-stamp counter cycles of one second:
// whole GHz plus the truncated hundredths, one hundredth up.
float ClockGHzFromCycles(uint64_t cycles);
