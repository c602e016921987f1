#include "media_test_fixture.h"

#include <windows.h>

#include "cJSON.h"
#include "fake_query_platform.h"
#include "fault_injection.h"
#include "media/media_section.h"
#include "query/diagnostic_log.h"
#include "report_text.h"

void MediaTest::SetUp() {
  fakes::ResetFaults();
  ResetFakeMedia();
  ResetFakeDevclass();
  logPath = ResetFakeQueryWithFreshLog("vantrel_media_test.log");
}

void MediaTest::TearDown() {
  cJSON_Delete(media);
  media = nullptr;
  DeleteFileA(logPath.c_str());
  EXPECT_EQ(fakes::OutstandingSummary(), "");
}

int MediaTest::Collect() {
  cJSON_Delete(media);
  media = cJSON_CreateObject();
  OpenDiagnosticLog();
  int status = GetMediaDeviceInfo(media);
  CloseDiagnosticLog();
  return status;
}

std::string MediaTest::Member(const std::string& path) const {
  const cJSON* item = media;
  size_t start = 0;
  while (item != nullptr && start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    item = cJSON_GetObjectItemCaseSensitive(item, path.substr(start, end - start).c_str());
    start = end + 1;
  }
  return item != nullptr ? PrintedText(item) : "<absent>";
}

std::vector<std::string> MediaTest::LogLines() const { return LogFileLines(logPath); }

void SetDisplayDevices(std::vector<FakeDevice> devices) {
  FakeDeviceClass display;
  display.guid = FakeGuid(1);
  display.name = "Display";
  display.devices = std::move(devices);
  FakeDeviceClass ports;
  ports.guid = FakeGuid(2);
  ports.name = "Ports";
  ports.devices = {FakeDevice{"COM1", "Communications Port"}};
  FakeDevclass().classes = {ports, display};
}
