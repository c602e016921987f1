#include "process_test_fixture.h"

#include "process/measured_clock.h"
#include "process/process_entry.h"

void ProcessTest::SetUp() {
  ResetFakeProcesses();
  fakes::ResetFaults();
  MeasuredClockGHz = 0.0f;
}

void ProcessTest::TearDown() {
  EXPECT_EQ(fakes::OutstandingSummary(), "");
  EXPECT_EQ(FakeProcesses().unknownCloses, 0);
}

std::vector<int> Usages(const ProcessList& list) {
  std::vector<int> usages;
  for (size_t i = 0; i < list.count; ++i) usages.push_back(list.entries[i].cpuUsage);
  return usages;
}
