#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "process/cpu_arithmetic.h"

namespace {

TEST(CpuArithmetic, IntervalUsageRoundsInSigned64BitWithin0To100) {
  struct Case {
    uint64_t now, prev;
    int64_t interval;
    int32_t usage;
  };
  const std::vector<Case> cases = {
      {2500000 + 7, 7, 10000000, 25},  // one of four processors fully, one second
      {4, 0 + 0, 1000, 0},  // 400 + 500 stays below 1000
      {1005, 1000, 1000, 1},  // 500 + 500 rounds up
      {1014, 1000, 1000, 1},
      {1015, 1000, 1000, 2},
      {100, 600, 1000, 0},  // time going back (-49) is no usage
      {1995, 1000, 1000, 100},  // a sample late by a little: 100, not 101
      {2000, 0, 1000, 100},  // 200 percent (the count of one group only) is all of it
      {10000000001ull, 1, 1, 100},  // 10^12 in 64 bits, not its low 32 bits (-727379968)
      {1, 10000000001ull, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IntervalCpuUsage(c.now, c.prev, c.interval), c.usage) << c.now << " " << c.prev << " " << c.interval;
}

TEST(CpuArithmetic, TableUsageIsTheTruncatedShareWithin0To100AndZeroWithoutAnyTime) {
  struct Case {
    uint64_t thisDelta, allDelta;
    int32_t usage;
  };
  const std::vector<Case> cases = {
      {50, 200, 25},
      {1, 3, 33},
      {0, 0, 0},
      {5, 0, 0},
      {static_cast<uint64_t>(-30), 200, 0},  // this process's sum fell (-15): none
      {208, 200, 100},  // a sum of another process's times (104): all of it
  };
  for (const Case& c : cases) EXPECT_EQ(TableCpuUsage(c.thisDelta, c.allDelta), c.usage) << c.thisDelta;
}

TEST(CpuArithmetic, TotalUsageTruncatesWithin0To100AndIsDefinedWhenNoTimePassed) {
  struct Case {
    double idle, kernel, user;
    int32_t usage;
  };
  const std::vector<Case> cases = {
      {250, 500, 500, 75},  // kernel time includes idle time
      {1, 3, 0, 66},
      {1005, 1000, 0, 0},  // -0.5 truncates to 0
      {1010, 1000, 0, 0},  // not -1, which says the times cannot be read
      {0, 0, 0, 0},  // kernel and user did not advance
      {10, 0, 0, 0},
      // 100 x idle / elapsed, in this order: each is a whole number, which
      // another order misses by its last bit and truncates one lower
      // (100 x (idle / elapsed): 44; 100 x (1 - idle / elapsed): 19, 44;
      // 100 x ((elapsed - idle) / elapsed): 57).
      {11, 15, 5, 45},
      {4, 4, 1, 20},
      {21, 40, 10, 58},
      {1e12, 1, 0, 0},  // bounded instead of an undefined conversion
      {-1e12, 1, 0, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(TotalCpuUsagePercent(c.idle, c.kernel, c.user), c.usage) << c.idle;
}

TEST(CpuArithmetic, ClockIsWholeGigahertzPlusTruncatedHundredthsPlusOneHundredth) {
  struct Case {
    uint64_t cycles;
    float ghz;
  };
  const std::vector<Case> cases = {
      {1000000000ull, 1.01f}, {2593000000ull, 2.60f}, {3000000000ull, 3.01f}, {0, 0.01f},
      {999999999ull, 1.00f},  {2599999999ull, 2.60f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ClockGHzFromCycles(c.cycles), c.ghz) << c.cycles;
}

// The pause as the performance counter measured it: 3.093e9 cycles over a
// pause that overran by 31 ms are 3.00 GHz, not 3.09.
TEST(CpuArithmetic, CyclesPerSecondDividesByTheMeasuredPauseExactly) {
  struct Case {
    uint64_t cycles, ticks, ticksPerSecond, perSecond;
  };
  const std::vector<Case> cases = {
      {3093000000ull, 10310000, 10000000, 3000000000ull},  // 10 MHz counter, 1.031 s
      {3000000000ull, 10000000, 10000000, 3000000000ull},
      {2999999999ull, 10000000, 10000000, 2999999999ull},  // exact, not rounded up by a double
      {3093000000ull, 3093000000ull, 3000000000ull, 3000000000ull},  // a counter of the processor's rate
      {UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX},  // 128-bit product
      {UINT64_MAX, 1, 2, UINT64_MAX},  // beyond 64 bits: saturates
      {7, 3, 1, 2},  // truncates
  };
  for (const Case& c : cases)
    EXPECT_EQ(CyclesPerSecond(c.cycles, c.ticks, c.ticksPerSecond), c.perSecond) << c.cycles << " " << c.ticks;
}

TEST(CpuArithmetic, FileTimesAreUnsignedCounts) {
  EXPECT_EQ(FileTimeCount({5, 1}), 4294967301ull);
  EXPECT_DOUBLE_EQ(FileTimeToDouble({5, 1}), 4294967301.0);
  EXPECT_DOUBLE_EQ(FileTimeToDouble({0xFFFFFFFF, 0xFFFFFFFF}), 18446744073709551615.0);
}

}  // namespace
