#include "host_test_support.h"

#include <windows.h>

#include <cmath>

#include "cJSON.h"
#include "fake_host_platform.h"
#include "fake_query_platform.h"
#include "fault_injection.h"
#include "query/diagnostic_log.h"
#include "report_text.h"

std::vector<std::string> MemberKeys(const cJSON* object) {
  std::vector<std::string> keys;
  for (const cJSON* m = object ? object->child : nullptr; m; m = m->next) keys.push_back(m->string ? m->string : "");
  return keys;
}

namespace {

const cJSON* At(const cJSON* object, const std::string& path) {
  size_t start = 0;
  while (object != nullptr) {
    size_t slash = path.find('/', start);
    object = cJSON_GetObjectItemCaseSensitive(object, path.substr(start, slash - start).c_str());
    if (slash == std::string::npos) return object;
    start = slash + 1;
  }
  return nullptr;
}

}  // namespace

std::string StringAt(const cJSON* object, const std::string& path) {
  const cJSON* item = At(object, path);
  if (item == nullptr) return "<absent>";
  if (!cJSON_IsString(item)) return "<not a string>";
  return item->valuestring;
}

double NumberAt(const cJSON* object, const std::string& path) {
  const cJSON* item = At(object, path);
  return cJSON_IsNumber(item) ? item->valuedouble : NAN;
}

TestLog::TestLog() {
  path_ = ResetFakeQueryWithFreshLog("vantrel_host_test.log");
  OpenDiagnosticLog();
}

TestLog::~TestLog() {
  CloseDiagnosticLog();
  DeleteFileA(path_.c_str());
}

std::string TestLog::Close() {
  CloseDiagnosticLog();
  return ReadFileBytes(path_);
}

void HostSectionTest::Restart() {
  cJSON_Delete(section);
  ResetFakeHost();
  section = cJSON_CreateObject();
}

void HostSectionTest::TearDown() {
  cJSON_Delete(section);
  section = nullptr;
  EXPECT_EQ(fakes::OutstandingSummary(), "");
}
