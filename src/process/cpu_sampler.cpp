#include "process/cpu_sampler.h"

#include "process/cpu_arithmetic.h"
#include "process/measured_clock.h"
#include "process/process_access.h"
#include "process/process_memory.h"
#include "process/process_platform.h"
#include "process/process_table_fallback.h"
#include "process/processor_count.h"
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

// What the first pass learnt of a record: its way and the creation time of
// the process it sampled. An identifier freed and handed to a new process
// during the pause names another process in the second pass, with another
// creation time: that one gets no usage from the first one's times.
struct FirstSample {
  SamplingWay way;
  uint64_t creationTime;
};

struct Pass {
  uint64_t wallClock;  // this pass's reading, 100 ns
  int64_t interval;  // wall-clock time since the first pass; 0 in the first
  DWORD processors;
  FirstSample* first;  // null when it could not be allocated
  ProcessAccess* access;
  // Read at most once a pass, for the first process that cannot be opened,
  // and released at the pass's end: a machine whose host is not elevated
  // has hundreds of such processes, and the table is 200 to 300 KB.
  ProcessTable table;
  bool second;
};

// False when GetProcessTimes fails, the record then unchanged.
bool SampleOwnTimes(HANDLE process, const Pass& pass, ProcessEntry* record, uint64_t* creationTime) {
  FILETIME creation, exit, kernel, user;
  if (!process_platform::GetProcessTimes(process, &creation, &exit, &kernel, &user)) return false;
  *creationTime = FileTimeCount(creation);
  uint64_t time = (FileTimeCount(kernel) + FileTimeCount(user)) / pass.processors;
  record->cpuTimeNow = time;
  // The first pass only takes the starting sample: it never divides by its
  // interval of 0. A previous sample of 0 counts as none, even a real 0.
  if (pass.second && record->cpuTimePrev != 0)
    record->cpuUsage = IntervalCpuUsage(time, record->cpuTimePrev, pass.interval);
  record->cpuTimePrev = time;
  return true;
}

// False when the table cannot be read, the usage then 0. The first pass
// also takes the process's memory figures from the table, where it is
// listed: the same figures GetProcessMemoryInfo would have given.
bool SampleFromTable(Pass* pass, ProcessEntry* record, uint64_t* creationTime) {
  TableProcess found;
  if (QueryProcessTimesFallback(&pass->table, record->processId, &record->cpuTimePrev, &record->cpuTimeNow,
                                &record->cpuUsage, &found) != 0) {
    record->cpuUsage = 0;
    return false;
  }
  *creationTime = found.creationTime;
  if (!pass->second && found.listed) {
    record->workingSet = found.workingSet;
    record->pagefileUsage = found.pagefileUsage;
  }
  return true;
}

// The first pass also reads the memory counters, through the handle of the
// times: each process is opened once a pass.
void SampleRecord(Pass& pass, size_t index, ProcessEntry* record) {
  HANDLE process = OpenProcessForQuery(pass.access, record->processId, pass.second ? kTimesOnly : kTimesAndMemory);
  SamplingWay way = process != nullptr ? kOwnTimes : kProcessTable;
  uint64_t creationTime = 0;
  bool sampled;
  if (process != nullptr) {
    sampled = SampleOwnTimes(process, pass, record, &creationTime);
    if (!pass.second) ReadMemoryCounters(process, record);
    process_platform::CloseHandle(process);
  } else {
    sampled = SampleFromTable(&pass, record, &creationTime);
  }
  if (!pass.second) {
    if (pass.first != nullptr) pass.first[index] = {sampled ? way : kNotSampled, creationTime};
  } else if (pass.first[index].way != way || (sampled && pass.first[index].creationTime != creationTime)) {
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
  ReleaseProcessTable(&pass->table);
  return true;
}

void ClearUsages(ProcessList* list) {
  for (size_t i = 0; i < list->count; ++i) list->entries[i].cpuUsage = 0;
}

// The pause as measured by the performance counter, read right around the
// time-stamp counter: Sleep can overrun by a clock tick or two (15.6 ms
// each), which would read 3.05 GHz for 3.00. Where the counter cannot be
// read or did not advance, the pause's nominal second.
void MeasureClock() {
  LARGE_INTEGER frequency = {}, before = {}, after = {};
  bool counted = process_platform::QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 &&
                 process_platform::QueryPerformanceCounter(&before);
  uint64_t start = process_platform::ReadTimeStampCounter();
  process_platform::Sleep(kSamplingPauseMs);
  uint64_t cycles = process_platform::ReadTimeStampCounter() - start;
  counted = counted && process_platform::QueryPerformanceCounter(&after);
  uint64_t ticks = counted ? static_cast<uint64_t>(after.QuadPart) - static_cast<uint64_t>(before.QuadPart) : 0;
  static_assert(kSamplingPauseMs == 1000, "the nominal pause is one second of cycles");
  uint64_t perSecond = ticks != 0 ? CyclesPerSecond(cycles, ticks, static_cast<uint64_t>(frequency.QuadPart)) : cycles;
  MeasuredClockGHz = ClockGHzFromCycles(perSecond);
}

}  // namespace

bool getProcessList2(int32_t* total, ProcessList* list) {
  if (list->count == 0) return false;
  ProcessAccess access = BeginProcessAccess();
  Pass pass = {0, 0, CountActiveProcessors(), nullptr, &access, {}, false};
  // Without the first pass's samples the second pass cannot tell a process
  // that switched ways: the clock is still measured, the usage is not.
  pass.first = static_cast<FirstSample*>(process_platform::HeapAlloc(list->count * sizeof(FirstSample)));

  SystemTimesSample systemTimes;
  bool completed = RunPass(&pass, list, 0) && SampleSystemTimes(&systemTimes);
  if (completed) {
    MeasureClock();
    pass.second = true;
    completed = pass.first != nullptr && RunPass(&pass, list, pass.wallClock);
  }
  if (completed) *total = TotalCpuUsage(&systemTimes);
  if (pass.first != nullptr) process_platform::HeapFree(pass.first);
  if (!completed) ClearUsages(list);
  return completed;
}
