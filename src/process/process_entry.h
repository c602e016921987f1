// One running process as the process monitor carries it from the snapshot
// through the CPU sampler to the report, and the list of them.
#pragma once

#include <cstddef>
#include <cstdint>

struct ProcessEntry {
  int32_t cpuUsage;  // percent of the whole machine, from the sampler
  char exeName[128];  // ANSI file name from the snapshot, terminated
  uint32_t processId;
  uint32_t parentProcessId;
  uint32_t threadCount;
  int32_t basePriority;
  uint64_t cpuTimeNow;  // latest CPU time sample; 0 means none yet
  uint64_t cpuTimePrev;  // the sample before
  uint64_t workingSet;  // bytes
  uint64_t pagefileUsage;  // committed private bytes
};
static_assert(offsetof(ProcessEntry, cpuTimeNow) == 152, "ProcessEntry layout");
static_assert(sizeof(ProcessEntry) == 184, "ProcessEntry layout");

// The records of one process section, in snapshot order. Grows by doubling
// from kFirstProcessListCapacity on the process heap.
struct ProcessList {
  ProcessEntry* entries;
  size_t count;
  size_t capacity;
};

constexpr size_t kFirstProcessListCapacity = 64;

// Appends a copy of `entry`; false (the list unchanged) when the list cannot
// grow.
bool AppendProcessEntry(ProcessList* list, const ProcessEntry& entry);
// Frees the records and leaves the list empty.
void FreeProcessList(ProcessList* list);
