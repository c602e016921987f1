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

// Usage from a process's own times: ((now - prev) x 100 + interval / 2) /
// interval in signed 64-bit, truncating, low 32 bits. `interval` is the
// wall-clock time between the samples and must not be 0.
int32_t IntervalCpuUsage(uint64_t timeNow, uint64_t timePrev, int64_t interval);

// Usage from the system process table: thisDelta x 100 / allDelta in signed
// 64-bit, truncating, low 32 bits; 0 when allDelta is 0.
int32_t TableCpuUsage(uint64_t thisDelta, uint64_t allDelta);

// The machine's usage, 100 - 100 x idle / (kernel + user), over the deltas of
// two system-times samples (kernel time includes idle time), truncated. When
// kernel and user time did not advance there is nothing to measure: 0. A
// result beyond the 32-bit range (counters that went backwards) saturates.
int32_t TotalCpuUsagePercent(double idleDelta, double kernelDelta, double userDelta);

// The clock rate in GHz from the time-stamp counter cycles of the one-second
// pause: whole GHz plus the truncated hundredths, one hundredth up.
float ClockGHzFromCycles(uint64_t cycles);
