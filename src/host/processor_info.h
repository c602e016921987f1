// The processor's facts of the host record: CPUID's vendor and brand, and
// what GetSystemInfo tells.
#pragma once

#include <cstdint>

// The 12-character vendor identification of CPUID leaf 0.
void GetCPUVendor(char (&vendor)[64]);

// The 48-character brand string into `brand`, or nothing when the processor
// has no brand leaves.
void GetCPUBrand(char (&brand)[64]);

// Page size and the type and architecture texts from one GetSystemInfo call;
// the processor count of every group (CountActiveProcessors).
void GetProcessorInfo(int32_t* pageSize, int32_t* numberOfProcessors, char (&cpuType)[64], char (&cpuArch)[64]);
