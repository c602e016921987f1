#include "process/cpu_sampler.h"

#include "process/cpu_arithmetic.h"
#include "process/measured_clock.h"
#include "process/process_access.h"
#include "process/process_platform.h"
#include "process/process_table_fallback.h"
#include "process/system_times.h"

namespace {

// How a record was sampled in the first pass. Its two time fields mean
// different things under each way, and hold no sample when the first pass
// took none, so a usage counts only when both passes sampled the process the
// same way. A process that switched (it became unopenable, or openable, in
// between), or that the first pass could not sample, is reported with 0:
// through the table, fields without a first sample would give its share
// since boot.
enum SamplingWay : unsigned char { kNotSampled, kOwnTimes, kProcessTable };

struct Pass {
  uint64_t wallClock;   // this pass's reading, 100 ns
  int64_t interval;     // wall-clock time since the first pass; 0 in the first
  DWORD processors;
  SamplingWay* firstWays;  // null when it could not be allocated
  bool second;
};

// False when GetProcessTimes fails, the record then unchanged.
bool SampleOwnTimes(HANDLE process, const Pass& pass, ProcessEntry* record) {
  FILETIME creation, exit, kernel, user;
  if (!process_platform::GetProcessTimes(process, &creation, &exit, &kernel, &user)) return false;
  uint64_t time = (FileTimeCount(kernel) + FileTimeCount(user)) / pass.processors;
  record->cpuTimeNow = time;
  // The first pass only takes the starting sample: it never divides by its
  // interval of 0. A previous sample of 0 counts as none, even a real 0.
  if (pass.second && record->cpuTimePrev != 0)
    record->cpuUsage = IntervalCpuUsage(time, record->cpuTimePrev, pass.interval);
  record->cpuTimePrev = time;
  return true;
}

// False when the table cannot be read, the usage then 0.
bool SampleFromTable(ProcessEntry* record) {
  if (QueryProcessTimesFallback(record->processId, &record->cpuTimePrev, &record->cpuTimeNow, &record->cpuUsage) == 0)
    return true;
  record->cpuUsage = 0;
  return false;
}

void SampleRecord(const Pass& pass, size_t index, ProcessEntry* record) {
  HANDLE process = OpenProcessForQuery(record->processId);
  SamplingWay way = process != nullptr ? kOwnTimes : kProcessTable;
  bool sampled;
  if (process != nullptr) {
    sampled = SampleOwnTimes(process, pass, record);
    process_platform::CloseHandle(process);
  } else {
    sampled = SampleFromTable(record);
  }
  if (!pass.second) {
    if (pass.firstWays != nullptr) pass.firstWays[index] = sampled ? way : kNotSampled;
  } else if (pass.firstWays[index] != way) {
    record->cpuUsage = 0;
  }
}

uint64_t ReadWallClock() {
  FILETIME now;
  process_platform::GetSystemTimeAsFileTime(&now);
  return FileTimeCount(now);
}

// Reads the wall clock and samples every record; false, before any record,
// when this is the second pass and no time has passed since the first.
bool RunPass(Pass* pass, ProcessList* list, uint64_t previousWallClock) {
  pass->wallClock = ReadWallClock();
  // A first reading of 0 leaves no interval: the second pass then ends here.
  if (previousWallClock != 0) pass->interval = static_cast<int64_t>(pass->wallClock - previousWallClock);
  if (pass->second && pass->interval == 0) return false;
  for (size_t i = 0; i < list->count; ++i) SampleRecord(*pass, i, &list->entries[i]);
  return true;
}

void ClearUsages(ProcessList* list) {
  for (size_t i = 0; i < list->count; ++i) list->entries[i].cpuUsage = 0;
}

void MeasureClock() {
  uint64_t start = process_platform::ReadTimeStampCounter();
  process_platform::Sleep(kSamplingPauseMs);
  uint64_t cycles = process_platform::ReadTimeStampCounter() - start;
  MeasuredClockGHz = ClockGHzFromCycles(cycles);
}

}  // namespace

bool getProcessList2(int32_t* total, ProcessList* list) {
  if (list->count == 0) return false;
  SYSTEM_INFO system;
  process_platform::GetSystemInfo(&system);
  Pass pass = {0, 0, system.dwNumberOfProcessors, nullptr, false};
  if (pass.processors == 0) pass.processors = 1;  // never divide by zero on a platform that reports none
  // Without the first pass's ways the second pass cannot tell a process that
  // switched ways: the clock is still measured, the usage is not.
  pass.firstWays = static_cast<SamplingWay*>(process_platform::HeapAlloc(list->count * sizeof(SamplingWay)));

  SystemTimesSample systemTimes;
  bool completed = RunPass(&pass, list, 0) && SampleSystemTimes(&systemTimes);
  if (completed) {
    MeasureClock();
    pass.second = true;
    completed = pass.firstWays != nullptr && RunPass(&pass, list, pass.wallClock);
  }
  if (completed) *total = TotalCpuUsage(&systemTimes);
  if (pass.firstWays != nullptr) process_platform::HeapFree(pass.firstWays);
  if (!completed) ClearUsages(list);
  return completed;
}
