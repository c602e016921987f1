#include "random_machine.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "adapter_chain.h"
#include "case_draws.h"
#include "fake_devclass_platform.h"
#include "fake_host_platform.h"
#include "fake_media_platform.h"
#include "fake_net_platform.h"
#include "fake_process_platform.h"
#include "fake_query_platform.h"
#include "fault_injection.h"

#include <cfgmgr32.h>

namespace {

// Every platform operation of the whole report that may fail. Releases are
// left out: when the platform refuses to take something back, the caller
// can do nothing about it.
// The list keeps its own layout: the operations of a subsystem packed under its name.
// clang-format off
const char* const kFailingOperations[] = {
    // query
    "query_platform::realloc", "query_platform::malloc",
    // media
    "CoInitialize", "CoCreateInstance", "QueryInterface", "AddRef", "IDirectDraw2::Initialize", "IDirectDraw2::GetCaps",
    "IDirectDraw2::GetAvailableVidMem", "IMMDeviceEnumerator::EnumAudioEndpoints", "IMMDeviceCollection::GetCount",
    "IMMDeviceCollection::Item", "IMMDevice::GetId", "IMMDevice::OpenPropertyStore", "IPropertyStore::GetValue",
    "waveOutGetNumDevs", "waveInGetNumDevs", "waveOutGetDevCapsW", "waveInGetDevCapsW", "GetVersionExA",
    "WideCharToMultiByte", "waveOutMessage", "waveInMessage", "CreateDXGIFactory", "IDXGIFactory::EnumAdapters",
    "IDXGIAdapter::GetDesc", "DXCoreCreateAdapterFactory", "IDXCoreAdapterFactory::GetAdapterByLuid",
    "IDXCoreAdapter::GetProperty",
    // process
    "CreateToolhelp32Snapshot", "Process32First", "Process32Next", "OpenProcessToken", "LookupPrivilegeValueA",
    "AdjustTokenPrivileges", "OpenProcess", "GetProcessTimes", "GetSystemTimes", "GetSystemTimeAsFileTime",
    "NtQuerySystemInformation", "GetProcessMemoryInfo", "GetProcessIoCounters", "GlobalMemoryStatusEx", "HeapAlloc",
    "HeapReAlloc", "ReadTimeStampCounter", "GetSystemInfo",
    // host
    "cpuid", "GetComputerNameA", "GetUserNameA", "GetSystemDirectoryA", "GetWindowsDirectoryA", "GetLastError",
    "GetSystemMetrics", "lstrcatA", "GetProcAddress", "IsWow64Process", "GetLogicalDriveStringsA",
    "GetDriveTypeA", "GetDiskFreeSpaceExA", "GetDiskFreeSpaceA", "host_platform::malloc", "GetSystemDirectoryW",
    "LoadLibraryW", "RtlGetVersion",
    // net
    "GetAdaptersAddresses", "net_platform::malloc",
    // devclass
    "CM_Enumerate_Classes", "SetupDiClassNameFromGuidA", "SetupDiGetClassDevsA", "SetupDiOpenClassRegKeyExA",
    "RegQueryValueA", "SetupDiClassGuidsFromNameA", "SetupDiEnumDeviceInfo", "SetupDiGetDeviceRegistryPropertyA",
    "StringFromGUID2", "devclass_platform::malloc",
};
// clang-format on
const size_t kOperationCount = sizeof kFailingOperations / sizeof kFailingOperations[0];

// Sizes of the machine, kept for the description of a failing case.
struct MachineSizes {
  size_t displayAdapters = 0, waveOut = 0, waveIn = 0, render = 0, capture = 0;
  size_t processes = 0, drives = 0, adapters = 0, addresses = 0, classes = 0, devices = 0;
};

std::string AnsiText(CaseDraws& d, size_t bound) { return DrawAnsiText(d, DrawTextLength(d, bound)); }
std::wstring WideText(CaseDraws& d, size_t bound) { return DrawWideText(d, DrawTextLength(d, bound)); }

void LayOutQuery(CaseDraws& d, const std::string& logPath) {
  ResetFakeQuery(logPath);
  FakeQueryPlatform& fake = FakeQuery();
  // Clocks near the wrap of the 32-bit counter, standing still, or running backwards.
  switch (DrawBelow(d, 4)) {
    case 0: fake.now = static_cast<clock_t>(0x7FFFFFFF - DrawBelow(d, 2000)); break;
    case 1: fake.now = static_cast<clock_t>(0xFFFFFFFFu - DrawBelow(d, 2000)); break;
    default: fake.now = static_cast<clock_t>(DrawBelow(d, 100000)); break;
  }
  // A clock may stand still or run backwards for a while, but not for ever:
  // the device class walk ends on the time limit when the class list never does.
  clock_t odd = 0;
  switch (DrawBelow(d, 3)) {
    case 0: odd = 0; break;
    case 1: odd = -static_cast<clock_t>(1 + DrawBelow(d, 50)); break;
    default: odd = 1; break;
  }
  uint32_t oddReadings = static_cast<uint32_t>(DrawBelow(d, 60));
  uint32_t step =
      DrawOneIn(d, 4) ? static_cast<uint32_t>(1000 + DrawBelow(d, 30000)) : 1 + static_cast<uint32_t>(DrawBelow(d, 20));
  uint32_t now = static_cast<uint32_t>(fake.now);
  uint32_t readings = 0;
  fake.clock = [=]() mutable {
    uint32_t reading = now;
    // The 32-bit clock wraps, as the runtime's does after about 24.8 days.
    now += readings++ < oddReadings ? static_cast<uint32_t>(odd) : step;
    return static_cast<clock_t>(reading);
  };
}

FakeWaveDevice DrawWaveDevice(CaseDraws& d) {
  FakeWaveDevice device;
  device.name = WideText(d, 32);  // MAXPNAMELEN: a name that fills it is unterminated
  static const WORD kChannels[] = {0, 1, 2, 6, 0xFFFF};
  device.channels = kChannels[DrawBelow(d, 5)];
  device.formats = static_cast<DWORD>(DrawExtreme(d));
  if (DrawOneIn(d, 8)) device.capsResult = DrawOneIn(d, 2) ? MMSYSERR_NODRIVER : MMSYSERR_NOMEM;
  return device;
}

FakeEndpoint DrawEndpoint(CaseDraws& d, int n) {
  FakeEndpoint endpoint;
  if (!DrawOneIn(d, 8)) endpoint.friendlyName = WideText(d, 259);
  endpoint.id = L"{0.0.0.00000000}.{endpoint-" + std::to_wstring(n) + L"}";
  if (DrawOneIn(d, 8)) endpoint.state = DEVICE_STATE_DISABLED;
  if (DrawOneIn(d, 10)) endpoint.getIdResult = E_OUTOFMEMORY;
  static const VARTYPE kTypes[] = {VT_LPWSTR, VT_LPWSTR, VT_LPWSTR, VT_LPSTR, VT_UI4};
  endpoint.friendlyNameType = kTypes[DrawBelow(d, 5)];
  return endpoint;
}

// The endpoint IDs the wave devices tell: mostly those of the endpoints in
// a drawn order, sometimes none (the message refused) or one of no endpoint.
void DrawWaveEndpointIds(CaseDraws& d, std::vector<FakeWaveDevice>& waves, const std::vector<FakeEndpoint>& endpoints) {
  if (DrawOneIn(d, 4)) return;
  for (size_t i = 0; i < waves.size(); ++i) {
    if (DrawOneIn(d, 8)) continue;
    waves[i].endpointId = endpoints.empty() || DrawOneIn(d, 8) ? std::wstring(L"{0.0.0.00000000}.{no-endpoint}")
                                                               : endpoints[DrawBelow(d, endpoints.size())].id;
    if (DrawOneIn(d, 10)) waves[i].endpointIdResult = MMSYSERR_ERROR;
  }
}

// DXGI as under Wine without a display, absent, or with adapters whose
// figures reach past 32 bits.
void DrawDxgi(CaseDraws& d, FakeMediaPlatform& fake) {
  if (DrawOneIn(d, 3)) return;  // the fake's default: DXGI_ERROR_UNSUPPORTED
  fake.dxgiInstalled = !DrawOneIn(d, 8);
  fake.dxcoreInstalled = !DrawOneIn(d, 4);
  fake.createDxgiFactoryResult = S_OK;
  size_t adapters = DrawBelow(d, 3);
  for (size_t i = 0; i < adapters; ++i) {
    FakeDxgiAdapter adapter;
    adapter.dedicatedVideoMemory = DrawExtreme(d);
    adapter.dedicatedSystemMemory = DrawOneIn(d, 2) ? 0 : DrawExtreme(d) >> 8;
    adapter.sharedSystemMemory = DrawExtreme(d) >> 1;
    adapter.luid = LUID{static_cast<DWORD>(0x1000 + i), 0};
    adapter.knownToDXCore = !DrawOneIn(d, 8);
    if (DrawOneIn(d, 8)) {  // the software renderer
      adapter.vendorId = 0x1414;
      adapter.deviceId = 0x8C;
    }
    fake.dxgiAdapters.push_back(adapter);
  }
}

void LayOutMedia(CaseDraws& d, MachineSizes& sizes) {
  ResetFakeMedia();
  FakeMediaPlatform& fake = FakeMedia();
  static const HRESULT kInitResults[] = {S_OK, S_OK, S_OK, S_FALSE, RPC_E_CHANGED_MODE, E_OUTOFMEMORY};
  fake.coInitializeResult = kInitResults[DrawBelow(d, 6)];
  fake.hostInMultithreadedApartment = fake.coInitializeResult == RPC_E_CHANGED_MODE;
  fake.directDrawRegistered = !DrawOneIn(d, 8);
  fake.mmDeviceEnumeratorRegistered = !DrawOneIn(d, 8);
  fake.vidMemTotal = static_cast<DWORD>(DrawExtreme(d));
  fake.localVidMem = static_cast<DWORD>(DrawExtreme(d));
  static const DWORD kMajor[] = {5, 6, 6, 10};
  fake.majorVersion = kMajor[DrawBelow(d, 4)];
  sizes.waveOut = DrawCount(d, 4, 10, 40);
  sizes.waveIn = DrawCount(d, 4, 10, 40);
  for (size_t i = 0; i < sizes.waveOut; ++i) fake.waveOut.push_back(DrawWaveDevice(d));
  for (size_t i = 0; i < sizes.waveIn; ++i) fake.waveIn.push_back(DrawWaveDevice(d));
  // Mostly as many endpoints as wave devices, sometimes more or fewer.
  sizes.render = DrawOneIn(d, 3) ? DrawCount(d, 4, 10, 40) : sizes.waveOut;
  sizes.capture = DrawOneIn(d, 3) ? DrawCount(d, 4, 10, 40) : sizes.waveIn;
  for (size_t i = 0; i < sizes.render; ++i) fake.render.push_back(DrawEndpoint(d, static_cast<int>(i)));
  for (size_t i = 0; i < sizes.capture; ++i) fake.capture.push_back(DrawEndpoint(d, 1000 + static_cast<int>(i)));
  fake.failuresHandOutObjects = DrawOneIn(d, 4);
  DrawWaveEndpointIds(d, fake.waveOut, fake.render);
  DrawWaveEndpointIds(d, fake.waveIn, fake.capture);
  if (DrawOneIn(d, 8)) fake.mmDeviceEnumeratorResult = E_ACCESSDENIED;  // an AppContainer host
  DrawDxgi(d, fake);
}

// Process times that run forwards, stand still or run backwards between samples.
std::vector<FakeTimes> DrawProcessTimes(CaseDraws& d) {
  std::vector<FakeTimes> times;
  size_t n = DrawBelow(d, 4);  // none: GetProcessTimes fails
  for (size_t i = 0; i < n; ++i)
    times.push_back({DrawExtreme(d) >> DrawBelow(d, 40), DrawExtreme(d) >> DrawBelow(d, 40)});
  return times;
}

void LayOutProcesses(CaseDraws& d, MachineSizes& sizes) {
  ResetFakeProcesses();
  FakeProcessPlatform& fake = FakeProcesses();
  // The answers of real Windows come from draws of their own, so that every
  // other draw of a case stays what it was.
  CaseDraws windows = {d.state ^ 0x9E3779B97F4A7C15ull};
  static const DWORD kProcessors[] = {0, 1, 2, 4, 64, 0xFFFFFFFF};
  static const DWORD kMoreThanOneGroup[] = {48, 96, 130};
  fake.processors = kProcessors[DrawBelow(d, 6)];
  if (DrawOneIn(windows, 4)) fake.processors = kMoreThanOneGroup[DrawBelow(windows, 3)];
  fake.processorsPerGroup = DrawOneIn(windows, 4) ? 32 : 64;  // 32: as WOW64's emulation would count
  fake.activeProcessorCountMissing = DrawOneIn(windows, 4);
  fake.debugPrivilegeHeld = !DrawOneIn(windows, 3);
  fake.debugPrivilegeEnabled = DrawOneIn(windows, 4);
  // One machine in four a terminal server, whose process list is too long
  // for the result buffer.
  sizes.processes = DrawOneIn(d, 4) ? 1500 + DrawBelow(d, 4500) : DrawCount(d, 30, 1000, 3000);
  // The idle and system processes, where a snapshot has them or anywhere.
  std::set<DWORD> ids;
  bool idleAndSystemFirst = !DrawOneIn(d, 3);
  for (size_t i = 0; i < sizes.processes; ++i) {
    DWORD id;
    if (idleAndSystemFirst && i < 2) {
      id = i == 0 ? 0 : 4;
    } else {
      do {
        id = DrawOneIn(d, 50) ? static_cast<DWORD>(DrawBelow(d, 2)) * 4
                              : static_cast<DWORD>(8 + 4 * DrawBelow(d, 1 << 20));
      } while (id > 4 && ids.count(id) != 0);
    }
    ids.insert(id);
    FakeProcess process = MakeProcess(id, AnsiText(d, 259));
    // Every right, the query rights, the limited right alone (a protected
    // process), none; the debug privilege opens all but protected ones.
    bool grantsAll = !DrawOneIn(d, 3), grantsQuery = !DrawOneIn(d, 4);
    process.grants = grantsAll ? (grantsQuery ? kGrantsEverything : kGrantsLimitedOnly)
                               : (grantsQuery ? kGrantsQuery : kGrantsNothing);
    process.grantsWithDebug = DrawOneIn(windows, 3) ? process.grants : kGrantsEverything;
    process.times = DrawProcessTimes(d);
    if (DrawOneIn(windows, 5)) process.creationTimes = {1, DrawExtreme(windows)};  // its identifier reused
    process.workingSet = DrawExtreme(d);
    process.pagefileUsage = DrawExtreme(d);
    process.threadCount = static_cast<DWORD>(DrawExtreme(d));
    fake.processes.push_back(process);
  }
  fake.wallClock = DrawExtreme(d);
  fake.wallClockPerSleptMs = DrawOneIn(d, 4) ? DrawBelow(d, 3) : 10000;
  fake.timeStampCounter = DrawExtreme(d);
  fake.cyclesPerSleep = DrawOneIn(d, 4) ? DrawExtreme(d) : 2593000000ull;
  fake.sleepOverrunMs = static_cast<DWORD>(DrawBelow(windows, 3) * 16);
  fake.performanceCounterFails = DrawOneIn(windows, 10);
  fake.systemTimes.clear();
  for (size_t i = 0, n = 1 + DrawBelow(d, 3); i < n; ++i)
    fake.systemTimes.push_back({DrawExtreme(d), DrawExtreme(d), DrawExtreme(d)});
  fake.systemTimesOfTheMachine = DrawOneIn(d, 3);
  // Two readings of the process table, each of the processes or of others.
  fake.tables.clear();
  for (size_t t = 0, n = 1 + DrawBelow(d, 3); t < n; ++t) {
    std::vector<FakeTableRow> rows;
    for (const FakeProcess& process : fake.processes)
      if (!DrawOneIn(d, 10))
        rows.push_back({process.processId, DrawExtreme(d) >> 8, DrawExtreme(d) >> 8, DrawBelow(windows, 2)});
    if (DrawOneIn(d, 4)) rows.push_back({static_cast<DWORD>(DrawExtreme(d)), DrawExtreme(d), DrawExtreme(d)});
    fake.tables.push_back(rows);
  }
  fake.ntQueryMissing = DrawOneIn(d, 10);
  // Larger than the first buffer, growing between calls, beyond the bound.
  static const ULONG kTails[] = {0, 200 * 1024, 0x4000000};
  fake.tableTailBytes = DrawOneIn(windows, 3) ? kTails[DrawBelow(windows, 3)] : 0;
  fake.tableGrowthPerCall = DrawOneIn(windows, 4) ? static_cast<ULONG>(DrawBelow(windows, 0x100000)) : 0;
  fake.memoryLoad = static_cast<DWORD>(DrawOneIn(d, 4) ? 100 * DrawBelow(d, 2) : DrawBelow(d, 101));  // a percentage
  // The table's memory figures, which an unopenable process is reported with.
  for (std::vector<FakeTableRow>& rows : fake.tables)
    for (FakeTableRow& row : rows)
      if (!DrawOneIn(d, 4)) {
        row.workingSet = DrawExtreme(d);
        row.pagefileUsage = DrawExtreme(d);
      }
}

void FillUnterminated(char* field, size_t size, const std::string& text) {
  memset(field, 0, size);
  memcpy(field, text.data(), std::min(size, text.size()));
}

void LayOutHost(CaseDraws& d, MachineSizes& sizes) {
  ResetFakeHost();
  FakeHostPlatform& fake = FakeHost();
  fake.computerName = AnsiText(d, 255);
  fake.userName = AnsiText(d, 256);
  fake.systemDirectory = AnsiText(d, 260);
  FakeNtdll().systemDirectory = fake.systemDirectory;
  fake.windowsDirectory = AnsiText(d, 260);
  fake.version.dwMajorVersion = static_cast<DWORD>(DrawOneIn(d, 5) ? DrawExtreme(d) : 4 + DrawBelow(d, 7));
  fake.version.dwMinorVersion = static_cast<DWORD>(DrawOneIn(d, 5) ? DrawExtreme(d) : DrawBelow(d, 4));
  fake.version.dwPlatformId = DrawOneIn(d, 8) ? VER_PLATFORM_WIN32_WINDOWS : VER_PLATFORM_WIN32_NT;
  // The service-pack field filled to its end, terminated or not.
  FillUnterminated(fake.version.szCSDVersion, sizeof fake.version.szCSDVersion, AnsiText(d, 128));
  fake.version.wServicePackMajor = static_cast<WORD>(DrawBelow(d, 4));
  fake.version.wSuiteMask = static_cast<WORD>(DrawOneIn(d, 2) ? 0 : DrawExtreme(d));
  fake.version.wProductType = static_cast<BYTE>(DrawBelow(d, 5));
  fake.serverR2 = static_cast<int>(DrawBelow(d, 2));
  // RtlGetVersion, the true version that both the OS name and the rights a
  // process is asked for read: the same answer (no shim), a later Windows
  // than the host is told, or none at all.
  if (DrawOneIn(d, 3)) {
    static const DWORD kBuilds[] = {9200, 9600, 14393, 19045, 20348, 22000, 26100, 0xFFFFFFFFu};
    SetFakeNativeVersion(DrawOneIn(d, 2) ? 10 : 6, static_cast<DWORD>(DrawBelow(d, 4)), kBuilds[DrawBelow(d, 8)],
                         static_cast<WORD>(DrawExtreme(d)), static_cast<BYTE>(DrawBelow(d, 4)));
  } else {
    SetFakeNativeVersionAsTold();
  }
  FakeNtdll().hasRtlGetVersion = !DrawOneIn(d, 8);
  static const WORD kArchitectures[] = {PROCESSOR_ARCHITECTURE_INTEL, PROCESSOR_ARCHITECTURE_AMD64,
                                        PROCESSOR_ARCHITECTURE_IA64, PROCESSOR_ARCHITECTURE_UNKNOWN, 42};
  fake.system.wProcessorArchitecture = kArchitectures[DrawBelow(d, 5)];
  // Page sizes and processor counts that a system gives: the report holds them as 32-bit integers.
  static const DWORD kPageSizes[] = {0, 4096, 8192, 65536, 2097152};
  static const DWORD kProcessorCounts[] = {1, 2, 4, 15, 32, 64};
  fake.system.dwPageSize = kPageSizes[DrawBelow(d, 5)];
  fake.system.dwNumberOfProcessors = kProcessorCounts[DrawBelow(d, 6)];
  fake.system.dwProcessorType = static_cast<DWORD>(DrawOneIn(d, 2) ? PROCESSOR_INTEL_PENTIUM : DrawExtreme(d));
  fake.system.wProcessorLevel = static_cast<WORD>(DrawExtreme(d));
  fake.system.wProcessorRevision = static_cast<WORD>(DrawExtreme(d));
  fake.memory.ullTotalPhys = DrawExtreme(d);
  fake.memory.ullAvailPhys = DrawExtreme(d);
  fake.memory.ullTotalPageFile = DrawExtreme(d);
  fake.memory.ullAvailPageFile = DrawExtreme(d);
  fake.memory.ullTotalVirtual = DrawExtreme(d);
  fake.memory.ullAvailVirtual = DrawExtreme(d);
  fake.hasIsWow64Process = !DrawOneIn(d, 4);
  fake.wow64 = DrawOneIn(d, 2);
  // CPUID texts of any bytes, the vendor's 12 and the brand's 48 filled to their ends.
  std::string vendor = DrawAnsiText(d, 12);
  vendor.resize(12, ' ');
  SetFakeCpuVendor(vendor);
  std::string brand = DrawAnsiText(d, DrawTextLength(d, 48));
  brand.resize(48, DrawOneIn(d, 2) ? ' ' : '\0');
  SetFakeCpuBrand(brand);
  if (DrawOneIn(d, 8)) FakeHost().cpuid.clear();
  sizes.drives = DrawCount(d, 4, 26, 0);
  std::string letters = "CDEFGHIJKLMNOPQRSTUVWXYZAB";
  static const UINT kTypes[] = {DRIVE_FIXED,  DRIVE_FIXED,       DRIVE_FIXED,   DRIVE_CDROM,  DRIVE_REMOVABLE,
                                DRIVE_REMOTE, DRIVE_NO_ROOT_DIR, DRIVE_UNKNOWN, DRIVE_RAMDISK};
  for (size_t i = 0; i < sizes.drives && i < letters.size(); ++i) {
    FakeDrive drive;
    drive.letter = letters[i];
    drive.type = kTypes[DrawBelow(d, 9)];
    drive.totalBytes = DrawExtreme(d);
    drive.freeBytes = DrawExtreme(d);
    drive.availableBytes = DrawExtreme(d);
    drive.sectorsPerCluster = static_cast<DWORD>(DrawExtreme(d));
    drive.bytesPerSector = static_cast<DWORD>(DrawExtreme(d));
    drive.freeClusters = static_cast<DWORD>(DrawExtreme(d));
    drive.totalClusters = static_cast<DWORD>(DrawExtreme(d));
    // Fixed drives that cannot be measured, with the errors Windows gives.
    static const DWORD kSpaceErrors[] = {kLockedVolumeError, ERROR_UNRECOGNIZED_VOLUME, ERROR_ACCESS_DENIED,
                                         ERROR_NOT_READY};
    if (DrawOneIn(d, 8)) drive.spaceError = kSpaceErrors[DrawBelow(d, 4)];
    fake.drives.push_back(drive);
  }
}

// The chains outlive the call that reads them; each case replaces them.
std::unique_ptr<AdapterChain>& Chain(int which) {
  static std::unique_ptr<AdapterChain> chains[2];
  return chains[which];
}

const IP_ADAPTER_ADDRESSES* DrawAdapters(CaseDraws& d, AdapterChain& chain, MachineSizes& sizes) {
  size_t adapters = DrawCount(d, 4, 16, 60);
  static const IFTYPE kTypes[] = {IF_TYPE_ETHERNET_CSMACD,
                                  IF_TYPE_ISO88025_TOKENRING,
                                  IF_TYPE_PPP,
                                  IF_TYPE_SOFTWARE_LOOPBACK,
                                  IF_TYPE_ATM,
                                  IF_TYPE_IEEE80211,
                                  IF_TYPE_TUNNEL,
                                  IF_TYPE_IEEE1394,
                                  1,
                                  0xFFFFFFFF};
  static const IF_OPER_STATUS kStatus[] = {IfOperStatusUp, IfOperStatusDown, IfOperStatusDormant,
                                           static_cast<IF_OPER_STATUS>(0)};
  for (size_t a = 0; a < adapters; ++a) {
    std::wstring description = WideText(d, 256);
    IP_ADAPTER_ADDRESSES* adapter = chain.AddAdapter(DrawOneIn(d, 10) ? nullptr : description.c_str(),
                                                     kTypes[DrawBelow(d, 10)], kStatus[DrawBelow(d, 4)]);
    size_t addresses = DrawCount(d, 3, 8, 200);
    sizes.addresses += addresses;
    for (size_t i = 0; i < addresses; ++i) {
      switch (DrawBelow(d, 8)) {
        case 0: chain.AddNullAddress(adapter); break;
        case 1: chain.AddFamily(adapter, static_cast<ADDRESS_FAMILY>(DrawBelow(d, 40))); break;
        case 2:
        case 3: {
          unsigned short g[8];
          for (unsigned short& group : g) group = static_cast<unsigned short>(DrawOneIn(d, 3) ? 0 : DrawExtreme(d));
          g[0] = 0x2001;
          g[1] = 0x0db8;
          chain.AddIPv6(adapter, g);
          break;
        }
        default: {
          unsigned char b[4] = {203, 0, 113, static_cast<unsigned char>(DrawBelow(d, 256))};
          if (DrawOneIn(d, 3)) b[0] = 198, b[1] = 51, b[2] = 100;
          chain.AddIPv4(adapter, b);
        }
      }
    }
  }
  sizes.adapters += adapters;
  return chain.First();
}

void LayOutNet(CaseDraws& d, MachineSizes& sizes) {
  ResetFakeNet();
  for (int which = 0; which < 2; ++which) Chain(which) = std::make_unique<AdapterChain>();
  FakeNet().adapters = DrawAdapters(d, *Chain(0), sizes);
  // Adapters that appear between the size query and the read.
  if (DrawOneIn(d, 4)) FakeNet().adaptersLater = DrawAdapters(d, *Chain(1), sizes);
}

void LayOutDeviceClasses(CaseDraws& d, MachineSizes& sizes) {
  ResetFakeDevclass();
  FakeDevclassPlatform& fake = FakeDevclass();
  fake.textsStoredUnterminated = DrawOneIn(d, 3);
  sizes.classes = DrawCount(d, 8, 40, 120);
  // The display adapters are the devices of the class named "Display".
  size_t display = DrawOneIn(d, 8) ? sizes.classes : DrawBelow(d, sizes.classes);
  for (size_t i = 0; i < sizes.classes; ++i) {
    FakeDeviceClass entry;
    entry.guid = FakeGuid(static_cast<int>(DrawOneIn(d, 20) ? DrawBelow(d, 3) : i + 1));  // a GUID twice, now and then
    entry.name = i == display ? "Display" : DrawOneIn(d, 40) ? "Display" : AnsiText(d, 32);
    if (DrawOneIn(d, 20)) entry.enumerateResult = DrawOneIn(d, 2) ? CR_INVALID_DATA : CR_FAILURE;
    entry.canListDevices = !DrawOneIn(d, 10);
    entry.hasInstallerKey = !DrawOneIn(d, 10);
    if (!DrawOneIn(d, 6)) entry.description = AnsiText(d, 1000);
    // Display adapters up to and past the report's ten, mostly all named.
    size_t devices = i == display ? DrawCount(d, 14, 10, 30) : DrawCount(d, 4, 50, 400);
    sizes.devices += devices;
    if (i == display) sizes.displayAdapters = devices;
    for (size_t n = 0; n < devices; ++n) {
      FakeDevice device;
      if (i == display && !DrawOneIn(d, 30)) {
        // Mostly short: a name too long for its buffer is no name, and ends the adapters.
        device.friendlyName = DrawAnsiText(d, DrawOneIn(d, 8) ? DrawTextLength(d, 1000) : 1 + DrawBelow(d, 40));
        entry.devices.push_back(device);
        continue;
      }
      if (!DrawOneIn(d, 3)) device.friendlyName = AnsiText(d, 1000);
      if (!DrawOneIn(d, 3)) device.description = AnsiText(d, 1000);
      entry.devices.push_back(device);
    }
    fake.classes.push_back(entry);
  }
}

std::vector<ScheduledFailure> DrawFailures(CaseDraws& d) {
  std::vector<ScheduledFailure> failures;
  // A third of the machines fail nowhere, so that their reports are whole.
  size_t n = DrawOneIn(d, 3) ? 0 : 1 + DrawBelow(d, 6);
  for (size_t i = 0; i < n; ++i) {
    std::string operation = kFailingOperations[DrawBelow(d, kOperationCount)];
    int call;
    switch (DrawBelow(d, 6)) {
      case 0: call = 0; break;
      case 1: call = 1 + static_cast<int>(DrawBelow(d, 2000)); break;
      default: call = 1 + static_cast<int>(DrawBelow(d, 4)); break;
    }
    // The printer failing at every call leaves no report to look at; once is enough.
    if (operation == "query_platform::realloc" && call == 0) call = 1;
    failures.push_back({operation, call});
  }
  return failures;
}

MachineSizes LayOut(uint64_t caseNumber, const std::string& logPath, std::vector<ScheduledFailure>* failures) {
  CaseDraws d = StartCaseDraws(caseNumber);
  MachineSizes sizes;
  LayOutQuery(d, logPath);
  LayOutMedia(d, sizes);
  LayOutProcesses(d, sizes);
  LayOutHost(d, sizes);
  LayOutNet(d, sizes);
  LayOutDeviceClasses(d, sizes);
  fakes::ResetFaults();
  *failures = DrawFailures(d);
  return sizes;
}

}  // namespace

std::vector<ScheduledFailure> LayOutRandomMachine(uint64_t caseNumber, const std::string& logPath) {
  std::vector<ScheduledFailure> failures;
  LayOut(caseNumber, logPath, &failures);
  for (const ScheduledFailure& failure : failures) fakes::FailOperation(failure.operation, failure.call);
  return failures;
}

std::string DescribeRandomMachine(uint64_t caseNumber) {
  std::vector<ScheduledFailure> failures;
  MachineSizes s = LayOut(caseNumber, "", &failures);
  std::string text = "display adapters " + std::to_string(s.displayAdapters) + ", wave out/in " +
                     std::to_string(s.waveOut) + "/" + std::to_string(s.waveIn) + ", endpoints " +
                     std::to_string(s.render) + "/" + std::to_string(s.capture) + ", processes " +
                     std::to_string(s.processes) + ", drives " + std::to_string(s.drives) + ", adapters " +
                     std::to_string(s.adapters) + " with " + std::to_string(s.addresses) + " addresses, classes " +
                     std::to_string(s.classes) + " with " + std::to_string(s.devices) + " devices; failing:";
  if (failures.empty()) text += " nothing";
  for (const ScheduledFailure& f : failures)
    text += " " + f.operation + "#" + (f.call ? std::to_string(f.call) : "every");
  return text;
}
