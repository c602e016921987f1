#include "typical_machine.h"

#include "adapter_chain.h"
#include "fake_devclass_platform.h"
#include "fake_host_platform.h"
#include "fake_media_platform.h"
#include "fake_net_platform.h"
#include "fake_process_platform.h"
#include "fake_query_platform.h"
#include "fault_injection.h"

namespace {

void LayOutMedia() {
  ResetFakeMedia();
  FakeMediaPlatform& fake = FakeMedia();
  fake.vidMemTotal = 268435456;
  fake.localVidMem = 134217728;
  // A current adapter: 8 GiB of its own, which DirectDraw's 32-bit figures cannot tell.
  fake.createDxgiFactoryResult = S_OK;
  FakeDxgiAdapter adapter;
  adapter.dedicatedVideoMemory = 8ull << 30;
  adapter.sharedSystemMemory = 8ull << 30;
  fake.dxgiAdapters = {adapter};
  // Each wave device tells its endpoint's ID, as from Vista on.
  fake.waveOut = {{L"Speakers (High Definition Audio)", 2, 0x000FFFFF, MMSYSERR_NOERROR, L"{0.0.0.00000000}.{render-1}",
                   MMSYSERR_NOERROR},
                  {L"Headphones", 6, 0x0000000F, MMSYSERR_NOERROR, L"{0.0.0.00000000}.{render-2}", MMSYSERR_NOERROR}};
  fake.waveIn = {{L"Microphone (High Definition Audio)", 1, 0x00000105, MMSYSERR_NOERROR,
                  L"{0.0.1.00000000}.{capture-1}", MMSYSERR_NOERROR}};
  fake.render = {{L"Speakers (High Definition Audio)", L"{0.0.0.00000000}.{render-1}"},
                 {std::nullopt, L"{0.0.0.00000000}.{render-2}"},
                 {L"Digital Output", L"{0.0.0.00000000}.{render-3}"}};
  fake.capture = {{L"Microphone (High Definition Audio)", L"{0.0.1.00000000}.{capture-1}"}};
}

void LayOutProcesses() {
  ResetFakeProcesses();
  FakeProcessPlatform& fake = FakeProcesses();
  fake.processors = 2;
  fake.processes = {MakeProcess(0, "[System Process]"), MakeProcess(4, "System"), MakeProcess(420, "services.exe"),
                    MakeProcess(1300, "explorer.exe"), MakeProcess(2024, "host.exe")};
  // A service opened only with the debug privilege (an elevated host), and
  // one that refuses even that: reached through the table, which is larger
  // than its first buffer, as on every real machine.
  fake.processes[2].grants = kGrantsNothing;
  fake.processes[3].grants = fake.processes[3].grantsWithDebug = kGrantsNothing;
  fake.tableTailBytes = 200 * 1024;
  fake.processes[2].times = {{1000000, 1000000}, {3000000, 3000000}};
  fake.processes[4].times = {{2000000, 0}, {4000000, 2000000}};
  fake.processes[2].workingSet = 4u << 20;
  fake.processes[2].pagefileUsage = 1u << 20;
  fake.processes[4].workingSet = 20u << 20;
  fake.processes[4].pagefileUsage = 12u << 20;
  fake.systemTimes = {{1000000, 4000000, 2000000}, {11000000, 24000000, 12000000}};
  fake.tables = {{{1300, 500000, 500000}, {420, 1000000, 1000000}, {0, 8000000, 0}},
                 {{1300, 1500000, 1500000}, {420, 3000000, 3000000}, {0, 28000000, 0}}};
}

void LayOutHost() {
  ResetFakeHost();
  SetFakeCpuVendor("GenuineIntel");
  SetFakeCpuBrand("       Intel(R) Core(TM) i5-3470 CPU @ 3.20GHz");
  FakeDrive c;
  c.letter = 'C';
  c.totalBytes = 256ull << 30;
  c.freeBytes = 100ull << 30;
  c.availableBytes = 90ull << 30;
  c.totalClusters = 67108864;
  c.freeClusters = 26214400;
  FakeDrive d;
  d.letter = 'D';
  d.type = DRIVE_CDROM;
  FakeHost().drives = {c, d};
}

void LayOutNet() {
  static AdapterChain* chain = nullptr;
  delete chain;
  chain = new AdapterChain;
  ResetFakeNet();
  IP_ADAPTER_ADDRESSES* ethernet = chain->AddAdapter(L"Intel(R) PRO/1000 MT Network Connection");
  chain->AddIPv6(ethernet, {0xfe80, 0, 0, 0, 0x020c, 0x29ff, 0xfe12, 0xabcd});
  chain->AddIPv4(ethernet, {192, 168, 1, 10});
  IP_ADAPTER_ADDRESSES* loopback =
      chain->AddAdapter(L"Software Loopback Interface 1", IF_TYPE_SOFTWARE_LOOPBACK, IfOperStatusUp);
  chain->AddIPv4(loopback, {127, 0, 0, 1});
  FakeNet().adapters = chain->First();
}

FakeDeviceClass MakeClass(int n, const std::string& name, std::vector<FakeDevice> devices) {
  FakeDeviceClass entry;
  entry.guid = FakeGuid(n);
  entry.name = name;
  entry.description = name + " adapters";
  entry.devices = std::move(devices);
  return entry;
}

void LayOutDeviceClasses() {
  ResetFakeDevclass();
  FakeDevclass().classes = {
      MakeClass(1, "Display", {FakeDevice{"Wine Adapter", "Display device"}}),
      MakeClass(2, "Net", {FakeDevice{std::nullopt, "Ethernet"}, FakeDevice{"Loopback", std::nullopt}}),
      MakeClass(3, "Ports", {}),
  };
}

}  // namespace

void LayOutTypicalMachine(const std::string& logPath) {
  ResetFakeQuery(logPath);
  LayOutMedia();
  LayOutProcesses();
  LayOutHost();
  LayOutNet();
  LayOutDeviceClasses();
  fakes::ResetFaults();
}
