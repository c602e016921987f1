#include "process/process_section.h"

#include "cJSON.h"
#include "process/cpu_sampler.h"
#include "process/process_platform.h"
#include "process/process_snapshot.h"
#include "query/diagnostic_log.h"
#include "query/shortenable_lists.h"
#include "query/status.h"
#include "query/text_helpers.h"

static_assert(sizeof(MEMORYSTATUSEX) == 64, "MEMORYSTATUSEX");

namespace {

// False when the entry's object cannot be allocated. The memory figures
// were read by the sampler's first pass, through the handle of its times.
bool AddProcess(cJSON* info, const ProcessEntry* record) {
  cJSON* entry = cJSON_CreateObject();
  if (entry == nullptr) return false;
  cJSON_AddItemToArray(info, entry);
  cJSON_AddStringToObject(entry, "name", record->exeName);
  cJSON_AddNumberToObject(entry, "cpu_usage", record->cpuUsage);
  AddByteSizeString(entry, "mem", static_cast<double>(record->workingSet));
  AddByteSizeString(entry, "vmem", static_cast<double>(record->pagefileUsage));
  return true;
}

// A report too long for the result buffer keeps the heaviest processes: by
// CPU usage, then by working set (listed in snapshot order all the same).
void OfferForShortening(cJSON* info, cJSON* count, const ProcessList* list) {
  ListItemWeight* weights = OfferWeightedList(info, count, "processes", list->count);
  if (weights == nullptr) return;
  for (size_t i = 0; i < list->count; ++i)
    weights[i] = {static_cast<double>(list->entries[i].cpuUsage), static_cast<double>(list->entries[i].workingSet)};
}

// A container that cannot be allocated ends the section as failed: its
// members would have nowhere to go.
int ReportProcesses(cJSON* section, const ProcessList* list, int32_t total) {
  cJSON* processes = cJSON_AddObjectToObject(section, "process");
  if (processes == nullptr) return kFailed;
  cJSON* count = cJSON_AddNumberToObject(processes, "count", static_cast<double>(list->count));
  cJSON* info = cJSON_AddArrayToObject(processes, "info");
  if (info == nullptr) return kFailed;
  for (size_t i = 0; i < list->count; ++i)
    if (!AddProcess(info, &list->entries[i])) return kFailed;
  OfferForShortening(info, count, list);
  cJSON_AddNumberToObject(section, "totalCpuUsage", total);
  AddPhysicalMemoryUsage(section);
  return 0;
}

}  // namespace

void AddPhysicalMemoryUsage(cJSON* section) {
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof status;
  double load = process_platform::GlobalMemoryStatusEx(&status) ? status.dwMemoryLoad : 0;
  cJSON_AddNumberToObject(section, "phyMemUsage", load);
}

int GetProcessInfo(cJSON* section) {
  ProcessList list = {};
  getProcessList(&list);
  if (list.count == 0) {
    LogLine("[ERROR] GetProcessInfo: getProcessList fail!\n");
    FreeProcessList(&list);
    return kFailed;
  }
  int32_t total = 0;
  if (!getProcessList2(&total, &list)) LogLine("[WARNING] GetProcessInfo: getProcessList2 fail!\n");
  int status = ReportProcesses(section, &list, total);
  FreeProcessList(&list);
  return status;
}
