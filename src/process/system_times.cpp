#include "process/system_times.h"

#include "process/cpu_arithmetic.h"
#include "process/process_platform.h"

bool SampleSystemTimes(SystemTimesSample* sample) {
  FILETIME idle, kernel, user;
  if (!process_platform::GetSystemTimes(&idle, &kernel, &user)) return false;
  sample->idle = FileTimeToDouble(idle);
  sample->kernel = FileTimeToDouble(kernel);
  sample->user = FileTimeToDouble(user);
  return true;
}

int32_t TotalCpuUsage(SystemTimesSample* sample) {
  SystemTimesSample now;
  if (!SampleSystemTimes(&now)) return -1;
  int32_t usage = TotalCpuUsagePercent(now.idle - sample->idle, now.kernel - sample->kernel, now.user - sample->user);
  *sample = now;
  return usage;
}
