// The fixture of the process monitor's tests: a fresh fake machine and no
// scripted failure before each test, and nothing left open after it.
#pragma once

#include <gtest/gtest.h>

#include "fake_process_platform.h"
#include "fault_injection.h"

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The processes' usages as the sampler left them, in list order.
struct ProcessList;
std::vector<int> Usages(const ProcessList& list);
