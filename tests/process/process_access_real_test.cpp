// Opening processes and counting processors on the real platform (Wine,
// through the real seam), in both builds: ntdll.dll found by its full path
// answers RtlGetVersion, the limited right gives this process's times and
// memory, and the count of every group is the machine's.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include "process/process_access.h"
#include "process/processor_count.h"

namespace {

TEST(RealProcessAccess, TrueVersionChoosesTheLimitedRightWhichGivesTimesAndMemory) {
  ProcessAccess access = BeginProcessAccess();
  ASSERT_TRUE(access.limitedRight);  // Wine's prefix is Windows 7 unless told otherwise
  HANDLE process = OpenProcessForQuery(&access, GetCurrentProcessId(), kTimesAndMemory);
  ASSERT_NE(process, nullptr);
  FILETIME creation, exit, kernel, user;
  EXPECT_TRUE(GetProcessTimes(process, &creation, &exit, &kernel, &user));
  PROCESS_MEMORY_COUNTERS memory = {};
  EXPECT_TRUE(GetProcessMemoryInfo(process, &memory, sizeof memory));
  EXPECT_GT(memory.WorkingSetSize, 0u);
  // A handle of the limited right cannot read memory.
  char byte = 0;
  SIZE_T read = 0;
  EXPECT_FALSE(ReadProcessMemory(process, &byte, &byte, 1, &read));
  CloseHandle(process);
}

TEST(RealProcessAccess, ProcessThatDoesNotExistIsNotOpened) {
  ProcessAccess access = BeginProcessAccess();
  EXPECT_EQ(OpenProcessForQuery(&access, 0xFFFFFFF1u, kTimesOnly), nullptr);  // never handed out
}

TEST(RealProcessorCount, EveryGroupCountsAsTheMachineHas) {
  SYSTEM_INFO system;
  GetNativeSystemInfo(&system);
  // One group on this machine: the count of every group is the group's.
  EXPECT_EQ(CountActiveProcessors(), system.dwNumberOfProcessors);
  EXPECT_GE(CountActiveProcessors(), 1u);
}

}  // namespace
