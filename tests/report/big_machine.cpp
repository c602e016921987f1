#include "big_machine.h"

#include <algorithm>
#include <cstdint>

#include "adapter_chain.h"
#include "cJSON.h"
#include "fake_devclass_platform.h"
#include "fake_media_platform.h"
#include "fake_net_platform.h"
#include "fake_process_platform.h"
#include "fake_query_platform.h"
#include "query/query_run.h"
#include "report_text.h"
#include "typical_machine.h"

namespace {

const char* const kServerNames[] = {"svchost.exe", "RuntimeBroker.exe", "chrome.exe",  "Teams.exe",    "explorer.exe",
                                    "dwm.exe",     "csrss.exe",         "OUTLOOK.EXE", "sqlservr.exe", "conhost.exe"};

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The typical machine's two adapters with a web host's between them.
void LayOutWebHost(int addresses) {
  static AdapterChain* chain = nullptr;
  delete chain;
  chain = new AdapterChain;
  IP_ADAPTER_ADDRESSES* ethernet = chain->AddAdapter(L"Intel(R) PRO/1000 MT Network Connection");
  chain->AddIPv4(ethernet, {192, 168, 1, 10});
  IP_ADAPTER_ADDRESSES* web = chain->AddAdapter(L"Web host adapter");
  for (int i = 0; i < addresses; ++i)
    chain->AddIPv4(web, {static_cast<unsigned char>(10 + i / 65536), static_cast<unsigned char>(i / 256 % 256),
                         static_cast<unsigned char>(i % 256), 1});
  IP_ADAPTER_ADDRESSES* loopback = chain->AddAdapter(L"Software Loopback Interface 1", IF_TYPE_SOFTWARE_LOOPBACK);
  chain->AddIPv4(loopback, {127, 0, 0, 1});
  FakeNet().adapters = chain->First();
}

// Endpoints after the typical machine's, each over a wave device of every format.
void LayOutStudio(int endpoints, const wchar_t* character) {
  FakeMediaPlatform& media = FakeMedia();
  for (int i = 0; i < endpoints; ++i) {
    std::wstring id = L"{0.0.0.00000000}.{studio-" + std::to_wstring(i) + L"}";
    FakeWaveDevice wave;
    wave.name = L"Wave " + std::to_wstring(i);
    wave.formats = 0x000FFFFF;
    wave.endpointId = id;  // each wave device tells its endpoint, as from Vista on
    media.waveOut.push_back(wave);
    media.render.push_back({std::wstring(character) + L"Virtual Audio Cable " + std::to_wstring(i), id});
  }
}

}  // namespace

void LayOutBigMachine(const BigMachine& machine, const std::string& logPath) {
  LayOutTypicalMachine(logPath);
  FakeQuery().step = 0;
  const std::string mark = Repeated(ToAnsi(machine.character), 4);
  FakeProcessPlatform& processes = FakeProcesses();
  processes.processes = {MakeProcess(0, "[System Process]"), MakeProcess(4, "System")};
  processes.tables.clear();
  for (int i = 0; i < machine.processes; ++i) {
    FakeProcess p = MakeProcess(1000 + 4 * i, mark + kServerNames[i % 10]);
    // A first sample of 0 would count as no sample and leave the usage 0.
    uint64_t busy = static_cast<uint64_t>((i * 7) % 13) * 400000;
    p.times = {{100000, 100000}, {100000 + busy, 100000 + busy}};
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
  for (int c = 0; c < machine.smallClasses; ++c) {
    FakeDeviceClass entry;
    entry.guid = FakeGuid(5000 + c);
    entry.name = "Virtual" + std::to_string(c);
    entry.description = "Virtual devices";
    for (int d = 0; d < 3; ++d) entry.devices.push_back({mark + "Virtual device " + std::to_string(d), std::nullopt});
    FakeDevclass().classes.push_back(entry);
  }
  if (machine.addresses > 0) LayOutWebHost(machine.addresses);
  LayOutStudio(machine.endpoints, machine.character);
}

cJSON* CollectSections(const CollectorSet& collectors, std::vector<int>* statuses) {
  cJSON* root = cJSON_CreateObject();
  statuses->clear();
  statuses->push_back(collectors.media(cJSON_AddObjectToObject(root, "media")));
  statuses->push_back(collectors.process(cJSON_AddObjectToObject(root, "process")));
  statuses->push_back(collectors.coreDevice(cJSON_AddObjectToObject(root, "coreDevice")));
  statuses->push_back(collectors.system(cJSON_AddObjectToObject(root, "system")));
  cJSON* net = cJSON_AddObjectToObject(root, "net");
  statuses->push_back(collectors.net(cJSON_AddObjectToObject(net, "networkCard")));
  statuses->push_back(collectors.devices(cJSON_AddArrayToObject(root, "devices"), 0));
  return root;
}
