// A whole call on the real platform (clock, log file, text conversion) with
// collectors of its own whose report is too long for the result buffer, for
// tests/library/test_report.py. Prints the report as UTF-8.
//   oversize_report_host [STRINGS]   STRINGS texts of 1000 bytes in "net" (200)
// Too long with "net", short enough without it: the call leaves out "net"
// alone and keeps the sections before and after it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cJSON.h"
#include "query/query_run.h"
#include "utf8_text.h"

namespace {

int largeStrings = 200;

int Media(cJSON* media) {
  cJSON_AddStringToObject(media, "m", "media");
  return 0;
}
int Process(cJSON* process) {
  cJSON_AddStringToObject(process, "p", "process");
  return 0;
}
int CoreDevice(cJSON* coreDevice) {
  cJSON_AddNumberToObject(coreDevice, "n", 1);
  return 0;
}
int System(cJSON* system) {
  cJSON_AddObjectToObject(system, "os");
  return 0;
}
int Net(cJSON* networkCard) {
  cJSON* list = cJSON_AddArrayToObject(networkCard, "list");
  const std::string text(1000, 'n');
  for (int i = 0; i < largeStrings; ++i) cJSON_AddItemToArray(list, cJSON_CreateString(text.c_str()));
  return 0;
}
int Devices(cJSON* devices, clock_t) {
  cJSON_AddItemToArray(devices, cJSON_CreateObject());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) largeStrings = atoi(argv[1]);
  const CollectorSet collectors = {Media, Process, CoreDevice, System, Net, Devices};
  std::string text = ToUtf8(RunQuery(collectors));
  fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
