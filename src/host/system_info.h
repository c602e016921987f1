// The host facts record: what the library treats as fixed while it stays
// loaded. Created and filled by its first reader, never refreshed; destroyed
// when the library is unloaded.
#pragma once

#include <cstdint>

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  bool is64BitOS = false;
  char osVersion[256] = {};
  char computerName[256] = {};
  char userName[256] = {};
  char sysDir[256] = {};
  char winDir[256] = {};
  char cpuVendor[64] = {};
  char cpuBrand[64] = {};
  char cpuType[64] = {};
  char cpuArch[64] = {};
  int32_t pageSize = 0;
  int32_t numberOfProcessors = 0;
  uint64_t totalPhys = 0;
  uint64_t availPhys = 0;
  uint64_t totalPageFile = 0;
  uint64_t availPageFile = 0;
  uint64_t totalVirtual = 0;
  uint64_t availVirtual = 0;
};

// The library's one record; null until the first reader runs.
extern SystemInfo* SharedSystemInfo;

// The shared record, created and filled on first use; null only when it
// cannot be allocated.
SystemInfo* EnsureSystemInfo();

// Destroys the shared record, for the library's unload; a later reader
// creates and fills a new one.
void ReleaseSystemInfo();

// Gathers every fact into a freshly constructed record. Reports nothing: a
// failing query leaves its field cleared.
void FillSystemInfo(SystemInfo* info);
