// The cost of a report too long for the result buffer, over the fakes of
// every subsystem: whole calls of the entry point on machines of growing
// size, and apart from them the printing and fitting of the same tree, so
// that the fitting's cost can be read against the size of the text it fits.
// Prints one markdown table row per machine.
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "big_machine.h"
#include "cJSON.h"
#include "fake_query_platform.h"
#include "query/query_run.h"
#include "query/report_fitting.h"
#include "query/report_printer.h"
#include "query/shortenable_lists.h"
#include "report/report_collectors.h"

namespace {

BigMachine WithMore(BigMachine machine, int addresses, int endpoints, int smallClasses) {
  machine.addresses = addresses;
  machine.endpoints = endpoints;
  machine.smallClasses = smallClasses;
  return machine;
}

const BigMachine kMachines[] = {
    {"100 processes", 100, 0, L"e"},
    {"1,000 processes", 1000, 0, L"e"},
    {"5,000 processes", 5000, 0, L"e"},
    {"20,000 processes", 20000, 0, L"e"},
    {"20,000 device names", 100, 20000, L"e"},
    {"20,000 processes, 20,000 device names", 20000, 20000, L"e"},
    WithMore({"20,000 addresses on one adapter", 100, 0, L"e"}, 20000, 0, 0),
    WithMore({"2,000 audio endpoints", 100, 0, L"e"}, 0, 2000, 0),
    WithMore({"6,000 classes of 3 device names", 100, 0, L"e"}, 0, 0, 6000),
    WithMore({"all of the above at once", 20000, 20000, L"e"}, 20000, 2000, 6000),
};

long long Units(const char* text) { return MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0); }

// The items of the audio, address and class lists, kept or on the machine.
int OtherItems(const cJSON* root) {
  int n = 0;
  const cJSON* audio = cJSON_GetObjectItem(cJSON_GetObjectItem(root, "media"), "audio");
  for (const char* direction : {"playout", "recording"})
    n += cJSON_GetArraySize(cJSON_GetObjectItem(cJSON_GetObjectItem(audio, direction), "list"));
  const cJSON* adapters =
      cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(root, "net"), "networkCard"), "list");
  for (const cJSON* a = adapters != nullptr ? adapters->child : nullptr; a != nullptr; a = a->next)
    n += 1 + cJSON_GetArraySize(cJSON_GetObjectItem(cJSON_GetObjectItem(a, "IP"), "list"));
  return n + cJSON_GetArraySize(cJSON_GetObjectItem(root, "devices"));
}

int Listed(const cJSON* root, bool processes) {
  if (processes)
    return cJSON_GetArraySize(
        cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(root, "process"), "process"), "info"));
  int names = 0;
  for (const cJSON* entry = cJSON_GetObjectItem(root, "devices")->child; entry != nullptr; entry = entry->next)
    names += cJSON_GetArraySize(cJSON_GetObjectItem(entry, "list"));
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? atoi(argv[1]) : 3;
  printf(
      "| machine | whole call ms | text before fitting, units | one print ms | fitting ms (print, measure, choose, "
      "print) "
      "| fitting ns per unit before fitting | fitted units | processes kept | device names kept | audio devices, "
      "adapters, addresses and classes kept |\n");
  printf("|---|---|---|---|---|---|---|---|---|---|\n");
  for (const BigMachine& machine : kMachines) {
    double call = 1e30, print = 1e30, fit = 1e30;
    long long before = 0, after = 0;
    int kept = 0, names = 0, others = 0, allOthers = 0, allNames = 0;
    for (int r = 0; r < rounds; ++r) {
      LayOutBigMachine(machine, "");
      double t0 = Seconds();
      RunQuery(ReportCollectors());
      call = std::min(call, Seconds() - t0);

      LayOutBigMachine(machine, "");
      BeginListOffers();
      // The tree of one call, with the collectors' offers open.
      std::vector<int> statuses;
      cJSON* root = CollectSections(ReportCollectors(), &statuses);
      allOthers = OtherItems(root);
      allNames = Listed(root, false);
      t0 = Seconds();
      char* plain = PrintReport(root);
      print = std::min(print, Seconds() - t0);
      before = Units(plain);
      FreeReportText(plain);
      t0 = Seconds();
      char* fitted = PrintFittingReport(root, kReportFitUnits);
      fit = std::min(fit, Seconds() - t0);
      after = Units(fitted);
      kept = Listed(root, true);
      names = Listed(root, false);
      others = OtherItems(root);
      FreeReportText(fitted);
      cJSON_Delete(root);
      EndListOffers();
    }
    printf("| %s | %.0f | %lld | %.1f | %.1f | %.0f | %lld | %d of %d | %d of %d | %d of %d |\n", machine.label,
           call * 1e3, before, print * 1e3, fit * 1e3, fit * 1e9 / static_cast<double>(before), after, kept,
           machine.processes, names, allNames, others, allOthers);
  }
  return 0;
}
