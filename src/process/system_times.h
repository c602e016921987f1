// The machine's idle, kernel and user times, and its total CPU usage.
#pragma once

#include <cstdint>

// GetSystemTimes in 100 ns units, as doubles; kernel time includes idle time.
struct SystemTimesSample {
  double idle;
  double kernel;
  double user;
};

// Fills `sample` from GetSystemTimes: true on success, false (the sample
// untouched) on failure.
bool SampleSystemTimes(SystemTimesSample* sample);

// The machine's CPU usage in percent since `sample`, which is replaced by the
// current times; -1 (the sample untouched) when GetSystemTimes fails.
int32_t TotalCpuUsage(SystemTimesSample* sample);
