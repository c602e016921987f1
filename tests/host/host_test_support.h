// Helpers of the host tests: member keys and texts of report objects, and the
// diagnostic log of a test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct cJSON;

std::vector<std::string> MemberKeys(const cJSON* object);
// The string member `path` ("cpu/brand"); "<absent>" or "<not a string>".
std::string StringAt(const cJSON* object, const std::string& path);
// The number member `path`; NaN when absent or not a number.
double NumberAt(const cJSON* object, const std::string& path);

// Opens the diagnostic log at a temporary file for the test's lines.
class TestLog {
 public:
  TestLog();
  ~TestLog();
  // Closes the log and returns what was written.
  std::string Close();

 private:
  std::string path_;
};

// A fresh fake machine, the record absent as at load, and an empty section
// object; nothing the fakes handed out may be left over at the end.
class HostSectionTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }
  void TearDown() override;
  // Starts again from load, within a test of several cases.
  void Restart();

  cJSON* section = nullptr;
};
