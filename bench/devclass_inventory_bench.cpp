// The device class inventory's own cost for one class of n present devices,
// over the in-memory fake of the setup API. Listing n devices takes n + 1
// name lookups, each resolving the class by name and building a list of all
// n devices, so the cost grows with n squared. Prints one markdown table row
// per device count given (default 10 100 1000).
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_clock.h"
#include "cJSON.h"
#include "devclass/device_class_inventory.h"
#include "fake_devclass_platform.h"
#include "fake_query_platform.h"
#include "fault_injection.h"

namespace {

void LayOutOneClass(int devices) {
  ResetFakeDevclass();
  FakeDeviceClass entry;
  entry.guid = FakeGuid(1);
  entry.name = "Bench";
  entry.description = "Bench devices";
  for (int i = 0; i < devices; ++i) entry.devices.push_back(FakeDevice{"Bench device " + std::to_string(i), "desc"});
  FakeDevclass().classes.push_back(entry);
}

// One walk; false unless it listed every device and finished in time.
bool Walk(int devices) {
  cJSON* section = cJSON_CreateArray();
  int status = GetAllDeviceInfo(section, 0);
  int listed = cJSON_GetArraySize(cJSON_GetObjectItem(cJSON_GetArrayItem(section, 0), "list"));
  cJSON_Delete(section);
  return status == 0 && listed == devices;
}

}  // namespace

int main(int argc, char** argv) {
  int counts[16] = {10, 100, 1000};
  int n = 3;
  if (argc > 1) {
    n = 0;
    for (int i = 1; i < argc && n < 16; ++i) counts[n++] = atoi(argv[i]);
  }
  printf(
      "| devices | walks timed | ms per walk | name lookups per walk | device lists built per walk | ns per device "
      "squared | devices in one class that would take 28,000 ms |\n");
  printf("|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int i = 0; i < n; ++i) {
    int devices = counts[i];
    LayOutOneClass(devices);
    ResetFakeQuery();
    FakeQuery().step = 0;  // the limit never passes: the whole class is listed
    fakes::ResetFaults();
    if (!Walk(devices)) {
      printf("| %d | walk failed | | | | | |\n", devices);
      return 1;
    }
    int lookups = fakes::CallCount("SetupDiEnumDeviceInfo");
    int lists = fakes::CallCount("SetupDiGetClassDevsA");
    // Enough walks for half a second at least.
    int walks = 0;
    double start = Seconds(), elapsed = 0;
    do {
      Walk(devices);
      ++walks;
      elapsed = Seconds() - start;
    } while (elapsed < 0.5);
    double msPerWalk = elapsed * 1000.0 / walks;
    double nsPerSquare = msPerWalk * 1e6 / (static_cast<double>(devices) * devices);
    double atLimit = std::sqrt(static_cast<double>(QUERY_TIME_LIMIT_MS) / msPerWalk) * devices;
    printf("| %d | %d | %.3f | %d | %d | %.1f | %.0f |\n", devices, walks, msPerWalk, lookups, lists, nsPerSquare,
           atLimit);
    fflush(stdout);
  }
  return fakes::OutstandingSummary().empty() ? 0 : 1;
}
