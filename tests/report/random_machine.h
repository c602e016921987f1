// A random machine laid out on every fake platform at once, from a case
// number: counts from zero past every bound of the report, texts of every
// kind of byte the code page may hand over, numbers at their extremes, and
// failures of any operation at any call, several in one call. One case
// number always gives the same machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScheduledFailure {
  std::string operation;
  int call;  // 1-based; 0 fails every call
};

// Resets every fake, lays out machine `caseNumber` and schedules its
// failures; the log opens at `logPath` ("" for no log). Returns the failures.
std::vector<ScheduledFailure> LayOutRandomMachine(uint64_t caseNumber, const std::string& logPath = "");

// A line describing the machine's sizes and failures, for a failure message.
std::string DescribeRandomMachine(uint64_t caseNumber);
