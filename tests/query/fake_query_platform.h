// The fake of the query seam: a clock the test drives, a log file the test
// chooses (its streams are "stream"s), a fixed local time, and the printer's
// memory under the fault machinery ("query_platform::realloc" fails; its
// blocks are "block"s), and so is the memory of the offered lists and the
// fitting ("query_platform::malloc"); and the system folder's ntdll with the
// true version its RtlGetVersion answers (its handle is a "module").
#pragma once

#include <windows.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

struct FakeQueryPlatform {
  // Each reading returns `now` and then advances it by `step`, unless
  // `clock` is set, which then answers every reading.
  clock_t now = 0;
  clock_t step = 1;
  std::function<clock_t()> clock;
  int clockReadings = 0;
  // Where the log opens; empty makes the open fail.
  std::string logPath;
  SYSTEMTIME localTime = {2026, 5, 5, 1, 9, 5, 7, 0};
};

FakeQueryPlatform& FakeQuery();
// Back to the defaults, with the log opening at `logPath`.
void ResetFakeQuery(const std::string& logPath = "");
// Back to the defaults with the log opening at a fresh file of that name,
// marked with this process's id, in the temporary folder; returns its path.
std::string ResetFakeQueryWithFreshLog(const std::string& fileName);

// ntdll of the system folder, as the one reader of the true version finds it.
// By default it answers what the host fake tells by default: Windows 7
// Service Pack 1, a workstation.
struct FakeNtdllState {
  std::string systemDirectory = "C:\\windows\\system32";
  // Paths given to LoadLibraryW, as ASCII; only the folder's ntdll.dll loads.
  std::vector<std::string> librariesLoaded;
  bool hasRtlGetVersion = true;
  OSVERSIONINFOEXW version = {};
  // The size field RtlGetVersion was handed.
  DWORD versionInfoSizeSeen = 0;
};

FakeNtdllState& FakeNtdll();
// Back to the default: the host and process fakes' resets call it, as the
// two readers of the true version (ResetFakeQuery leaves it).
void ResetFakeNtdll();
// Makes RtlGetVersion answer `major`.`minor`.`build` with the suite mask,
// product type and service-pack text given.
void SetFakeNativeVersion(DWORD major, DWORD minor, DWORD build, WORD suiteMask, BYTE productType,
                          const wchar_t* servicePack = L"");
