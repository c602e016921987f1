#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/host_platform.h"
#include "host/processor_info.h"
#include "process/processor_count.h"

namespace {

// The bytes of the registers in the order given, each little-endian.
void AppendRegisterBytes(char* out, const unsigned* regs, const int* order, int count) {
  for (int i = 0; i < count; ++i) memcpy(out + 4 * i, &regs[order[i]], 4);
}

}  // namespace

void GetCPUVendor(char (&vendor)[64]) {
  unsigned regs[4] = {};
  host_platform::Cpuid(0, 0, regs);
  const int kEbxEdxEcx[] = {1, 3, 2};
  AppendRegisterBytes(vendor, regs, kEbxEdxEcx, 3);
  vendor[12] = '\0';
}

void GetCPUBrand(char (&brand)[64]) {
  unsigned regs[4] = {};
  host_platform::Cpuid(0x80000000u, 0, regs);
  if (regs[0] < 0x80000004u) return;
  const int kEaxEbxEcxEdx[] = {0, 1, 2, 3};
  char text[48];
  for (unsigned i = 0; i < 3; ++i) {
    host_platform::Cpuid(0x80000002u + i, 0, regs);
    AppendRegisterBytes(text + 16 * i, regs, kEaxEbxEcxEdx, 4);
  }
  memcpy(brand, text, sizeof text);
  brand[48] = '\0';
}

void GetProcessorInfo(int32_t* pageSize, int32_t* numberOfProcessors, char (&cpuType)[64], char (&cpuArch)[64]) {
  SYSTEM_INFO system = {};
  host_platform::GetSystemInfo(&system);
  *pageSize = static_cast<int32_t>(system.dwPageSize);
  // Every active processor of every group, as the CPU usage share counts them:
  // dwNumberOfProcessors counts the current group only, and 32 under WOW64.
  DWORD processors = CountActiveProcessors();
  *numberOfProcessors = processors > INT32_MAX ? INT32_MAX : static_cast<int32_t>(processors);

  switch (system.dwProcessorType) {
    case PROCESSOR_INTEL_386: _snprintf(cpuType, sizeof cpuType, "Intel 386"); break;
    case PROCESSOR_INTEL_486: _snprintf(cpuType, sizeof cpuType, "Intel 486"); break;
    case PROCESSOR_INTEL_PENTIUM:
      _snprintf(cpuType, sizeof cpuType, "Pentium, Cpu Model %d, Stepping %d", system.wProcessorRevision >> 8,
                system.wProcessorRevision & 0xFF);
      break;
    default: break;
  }

  switch (system.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_INTEL:
      _snprintf(cpuArch, sizeof cpuArch, "Intel x86, CPU vendor is %d", system.wProcessorLevel);
      break;
    case PROCESSOR_ARCHITECTURE_IA64: _snprintf(cpuArch, sizeof cpuArch, "Intel Itanium-based, 64 bits"); break;
    case PROCESSOR_ARCHITECTURE_AMD64: _snprintf(cpuArch, sizeof cpuArch, "AMD, 64 bits"); break;
    case PROCESSOR_ARCHITECTURE_UNKNOWN: _snprintf(cpuArch, sizeof cpuArch, "UNKNOWN"); break;
    default: break;
  }
}
