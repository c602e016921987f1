// "freq" in the whole report: the clock rate that the process section
// measured, reported by the core device section of the same call and printed
// by the number rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cJSON.h"
#include "fake_process_platform.h"
#include "fault_injection.h"
#include "process/measured_clock.h"
#include "query/query_run.h"
#include "report/report_collectors.h"
#include "report_text.h"
#include "typical_machine.h"

namespace {

// The printed value of "freq" in the "cpu" object (members three tabs deep).
std::string FreqText(const std::string& report) {
  const std::string key = "\n\t\t\t\"freq\":\t";
  size_t at = report.find(key);
  if (at == std::string::npos) return "<absent>";
  size_t start = at + key.size();
  return report.substr(start, report.find(",\n", start) - start);
}

std::string Report() { return ToAnsi(RunQuery(ReportCollectors())); }

TEST(ProcessorClock, FreqIsTheRateMeasuredInTheSameCall) {
  struct Case {
    uint64_t cycles;  // in the one-second pause
    const char* text;
  };
  const Case cases[] = {
      {2593000000ull, "2.600000"},  // the single-precision 2.6 widened, six decimals
      {3000000000ull, "3.010000"},
      {1990000000ull, "2"},  // 1.99 + 0.01 is whole: printed as an integer
      {999999999ull, "1"},
  };
  for (const Case& c : cases) {
    LayOutTypicalMachine();
    FakeProcesses().cyclesPerSleep = c.cycles;
    std::string report = Report();
    EXPECT_EQ(FreqText(report), c.text) << c.cycles;
    cJSON* root = cJSON_Parse(report.c_str());
    const cJSON* cpu = cJSON_GetObjectItem(cJSON_GetObjectItem(root, "coreDevice"), "cpu");
    const cJSON* freq = cJSON_GetObjectItem(cpu, "freq");
    ASSERT_TRUE(cJSON_IsNumber(freq)) << c.cycles;
    EXPECT_EQ(std::string(freq->prev->string), "arch");
    ASSERT_NE(freq->next, nullptr);
    EXPECT_EQ(std::string(freq->next->string), "num");
    cJSON_Delete(root);
  }
}

// The rate is stored when the sampler gets as far as the pause: also when
// its second pass cannot run; before the pause it keeps the earlier rate.
TEST(ProcessorClock, FreqOfACallWhoseSamplerStopsEarly) {
  LayOutTypicalMachine();  // as at load: no rate measured yet
  ASSERT_EQ(MeasuredClockGHz, 0.0f);
  fakes::FailOperation("GetSystemTimes", 1);  // before the pause
  EXPECT_EQ(FreqText(Report()), "0");

  LayOutTypicalMachine();
  FakeProcesses().cyclesPerSleep = 3000000000ull;
  FakeProcesses().wallClockPerSleptMs = 0;  // the second pass cannot run
  EXPECT_EQ(FreqText(Report()), "3.010000");

  // The next call on the same machine stops before the pause.
  FakeProcesses().cyclesPerSleep = 2593000000ull;
  FakeProcesses().wallClockPerSleptMs = 10000;
  fakes::ResetFaults();
  fakes::FailOperation("GetSystemTimes", 1);
  EXPECT_EQ(FreqText(Report()), "3.010000");
}

}  // namespace
