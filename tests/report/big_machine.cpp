#include "big_machine.h"

#include <algorithm>
#include <cstdint>

#include "fake_devclass_platform.h"
#include "fake_process_platform.h"
#include "fake_query_platform.h"
#include "report_text.h"
#include "typical_machine.h"

namespace {

const char* const kServerNames[] = {"svchost.exe", "RuntimeBroker.exe", "chrome.exe", "Teams.exe", "explorer.exe",
                                    "dwm.exe", "csrss.exe", "OUTLOOK.EXE", "sqlservr.exe", "conhost.exe"};

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace

// Usage in a few steps and working sets that repeat, so that CPU usage,
// working set and snapshot order each decide some of the choice.
void LayOutBigMachine(const BigMachine& machine, const std::string& logPath) {
  LayOutTypicalMachine(logPath);
  FakeQuery().step = 0;
  const std::string mark = Repeated(ToAnsi(machine.character), 4);
  FakeProcessPlatform& processes = FakeProcesses();
  processes.processes = {MakeProcess(0, "[System Process]"), MakeProcess(4, "System")};
  processes.tables.clear();
  for (int i = 0; i < machine.processes; ++i) {
    FakeProcess p = MakeProcess(1000 + 4 * i, mark + kServerNames[i % 10]);
    uint64_t busy = static_cast<uint64_t>((i * 7) % 13) * 400000;
    p.times = {{0, 0}, {busy, busy}};
    p.workingSet = static_cast<uint64_t>((i * 31) % 50 + 1) << 20;
    p.pagefileUsage = static_cast<uint64_t>(i % 9) << 20;
    processes.processes.push_back(p);
  }
  for (int c = 0, left = machine.deviceNames; left > 0; ++c) {
    int size = std::min(left, 300 + (c * 370) % 1100);
    FakeDeviceClass entry;
    entry.guid = FakeGuid(100 + c);
    entry.name = "USB" + std::to_string(c);
    entry.description = "Universal Serial Bus controllers";
    for (int d = 0; d < size; ++d)
      entry.devices.push_back({mark + "USB Root Hub (USB 3.0) #" + std::to_string(d), std::nullopt});
    FakeDevclass().classes.push_back(entry);
    left -= size;
  }
}
