#include "query/query_run.h"

#include <windows.h>

#include "cJSON.h"
#include "query/clock_difference.h"
#include "query/diagnostic_log.h"
#include "query/query_platform.h"
#include "query/report_fitting.h"
#include "query/report_printer.h"
#include "query/shortenable_lists.h"

wchar_t ResultBuffer[kResultBufferUnits];
static_assert(kReportFitUnits <= kResultBufferUnits, "a report is fitted to the result buffer or less");

namespace {

// Writes a stage line whose figure is the time since the previous reading,
// and moves the reading on. Silent, and reads no clock, with the log closed.
void LogStage(clock_t& previous, const char* format) {
  if (DiagnosticLog == nullptr) return;
  clock_t now = query_platform::Clock();
  LogLine(format, ClockDifferenceMs(now, previous));
  previous = now;
}

// The lines of a call's block are the log's grammar, which viewer/src/log.js reads back.
struct Stage {
  const char* key;
  const char* successLine;
  const char* failureLine;
};

constexpr Stage kMedia = {"media", "GetMediaDeviceInfo cost : %d ms\n",
                          "[ERROR] GetMediaDeviceInfo fail, cost : %d ms\n"};
constexpr Stage kProcess = {"process", "GetProcessInfo cost : %d ms\n", "[ERROR] GetProcessInfo fail, cost : %d ms\n"};
constexpr Stage kCoreDevice = {"coreDevice", "GetCoreDeviceInfo cost : %d ms\n",
                               "[ERROR] GetCoreDeviceInfo fail, cost : %d ms\n"};
constexpr Stage kSystem = {"system", "GetOSSystemInfo cost : %d ms\n", "[ERROR] GetOSSystemInfo fail, cost : %d ms\n"};
constexpr Stage kNet = {"net", "GetNetInfo cost : %d ms\n", "[ERROR]GetNetInfo fail, cost : %d ms\n"};
constexpr Stage kDevices = {"devices", "GetAllDeviceInfo cost : %d ms\n",
                            "[Warning] GetAllDeviceInfo Timeout, cost : %d ms\n"};

// Attaches the section under its key when it succeeded, deletes it otherwise.
// A section whose key cannot be copied is not attached, so it counts as failed.
void FinishSection(cJSON* root, cJSON* section, bool succeeded, const Stage& stage, clock_t& mark) {
  bool attached = succeeded && cJSON_AddItemToObject(root, stage.key, section);
  if (!attached) WithdrawListsIn(section);
  if (!attached) cJSON_Delete(section);
  LogStage(mark, attached ? stage.successLine : stage.failureLine);
}

void RunSection(cJSON* root, cJSON* section, SectionCollector collector, const Stage& stage, clock_t& mark) {
  bool succeeded = section != nullptr && !IsFailure(collector(section));
  FinishSection(root, section, succeeded, stage, mark);
}

void LogHeader() {
  SYSTEMTIME now = {};
  query_platform::GetLocalTime(&now);
  LogLine("%4d/%02d/%02d  %2d:%2d:%2d\n", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  LogLine(" Begin detect_query\n");
}

}  // namespace

int StoreResult(const char* text) {
  int needed = text != nullptr ? MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0) : 0;
  if (needed > kResultBufferUnits) needed = 0;  // PrintFittingReport keeps this from happening
  int cleared = needed + 1 < kResultBufferUnits ? needed + 1 : kResultBufferUnits;
  for (int i = 0; i < cleared; ++i) ResultBuffer[i] = L'\0';
  if (needed > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, ResultBuffer, needed);
  return needed;
}

const wchar_t* RunQuery(const CollectorSet& collectors) {
  const clock_t queryStart = query_platform::Clock();
  OpenDiagnosticLog();
  if (DiagnosticLog != nullptr) LogHeader();
  clock_t mark = query_platform::Clock();

  BeginListOffers();
  cJSON* root = cJSON_CreateObject();
  cJSON* media = cJSON_CreateObject();
  cJSON* coreDevice = cJSON_CreateObject();
  cJSON* process = cJSON_CreateObject();
  cJSON* system = cJSON_CreateObject();
  cJSON* devices = cJSON_CreateArray();
  cJSON* net = cJSON_CreateObject();
  LogStage(mark, "Create all cJson Objects cost : %d ms\n");

  RunSection(root, media, collectors.media, kMedia, mark);
  RunSection(root, process, collectors.process, kProcess, mark);
  RunSection(root, coreDevice, collectors.coreDevice, kCoreDevice, mark);
  RunSection(root, system, collectors.system, kSystem, mark);

  // Null when "net" is missing or the inner object cannot be created and added.
  cJSON* networkCard = cJSON_AddObjectToObject(net, "networkCard");
  bool netSucceeded = networkCard != nullptr && !IsFailure(collectors.net(networkCard));
  FinishSection(root, net, netSucceeded, kNet, mark);

  bool devicesSucceeded = devices != nullptr && !IsFailure(collectors.devices(devices, queryStart));
  FinishSection(root, devices, devicesSucceeded, kDevices, mark);
  LogLine("Finish getting devices info!\n");

  char* text = PrintFittingReport(root, kReportFitUnits);
  StoreResult(text);
  clock_t transformed = mark;
  LogStage(transformed, "Finish transforming char to wchar_t, cost : %d ms\n");

  cJSON_Delete(root);
  FreeReportText(text);
  EndListOffers();

  if (DiagnosticLog != nullptr) {
    LogLine("Return, all cost : %d ms\n\n", ClockDifferenceMs(transformed, queryStart));
    CloseDiagnosticLog();
  }
  return ResultBuffer;
}
