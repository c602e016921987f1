// The test programs' main: GoogleTest's own, except that a filter each of
// whose patterns must match at least one test. A run filtered to several
// groups (the code-page runs: "BadData.*:BigMachine*") would otherwise go on
// passing on the groups left when one is renamed, and lose the other
// without a word; it fails instead, and names the pattern.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// GoogleTest's wildcards: '*' any run of characters, '?' any one.
bool Matches(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') return Matches(pattern + 1, name) || (*name != '\0' && Matches(pattern, name + 1));
  return *name != '\0' && (*pattern == '?' || *pattern == *name) && Matches(pattern + 1, name + 1);
}

bool MatchesSomeTest(const std::string& pattern) {
  const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < tests.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *tests.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(t)->name();
      if (Matches(pattern.c_str(), name.c_str())) return true;
    }
  }
  return false;
}

// The first pattern of the filter's positive part (before "-") that matches
// no test, or "" when each matches one.
std::string PatternMatchingNothing(const std::string& filter) {
  const std::string positive = filter.substr(0, filter.find('-'));
  size_t start = 0;
  while (start <= positive.size()) {
    size_t end = positive.find(':', start);
    if (end == std::string::npos) end = positive.size();
    const std::string pattern = positive.substr(start, end - start);
    if (!pattern.empty() && !MatchesSomeTest(pattern)) return pattern;
    start = end + 1;
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::string unmatched = PatternMatchingNothing(GTEST_FLAG_GET(filter));
  if (!unmatched.empty()) {
    printf("the filter's pattern \"%s\" matches no test\n", unmatched.c_str());
    fflush(stdout);
    return 1;
  }
  return RUN_ALL_TESTS();
}
