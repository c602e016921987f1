// process-probe-host: loads the Vantrel.dll named on its command line and
// calls detect_query once, optionally with one processor kept busy by a
// second thread or with a large allocation touched beforehand, so that the
// real-path tests can check what the report says about this very process.
//
//   process_probe_host.exe DLL [--busy] [--touch-mb N] [--enable-debug]
//
// Standard output, UTF-8: one line of this host's own facts as JSON
// ({"pid", "processors", "callMs", "ownUsage", "debugBefore", "debugAfter",
// "walk": [[pid, name], ...]}), measured without the DLL, then the report.
// debugBefore and debugAfter are the attributes of SeDebugPrivilege in this
// process's token right before and after the call (-1: the token does not
// hold it, -2: the token cannot be read); --enable-debug enables it first,
// as a host of its own may. Exit status 0, or 2 when the
// DLL or its entry point cannot be found.
#include <windows.h>
#include <tlhelp32.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vantrel.h"

#include "utf8_text.h"

namespace {

volatile LONG keepBusy = 1;

DWORD WINAPI Spin(void*) {
  volatile unsigned long counter = 0;
  while (keepBusy) ++counter;
  return 0;
}

uint64_t Count(const FILETIME& time) { return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

uint64_t OwnCpuTime() {
  FILETIME creation, exit, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
  return Count(kernel) + Count(user);
}

uint64_t WallClock() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return Count(now);
}

long DebugPrivilegeState() {
  HANDLE token = nullptr;
  LUID debug = {};
  if (!LookupPrivilegeValueA(nullptr, "SeDebugPrivilege", &debug) ||
      !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return -2;
  DWORD size = 0;
  GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size + sizeof(TOKEN_PRIVILEGES));
  long state = -2;
  if (GetTokenInformation(token, TokenPrivileges, buffer.data(), static_cast<DWORD>(buffer.size()), &size)) {
    const TOKEN_PRIVILEGES* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    state = -1;
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
      const LUID_AND_ATTRIBUTES& entry = privileges->Privileges[i];
      if (entry.Luid.LowPart == debug.LowPart && entry.Luid.HighPart == debug.HighPart)
        state = static_cast<long>(entry.Attributes);
    }
  }
  CloseHandle(token);
  return state;
}

bool EnableDebugPrivilege() {
  HANDLE token = nullptr;
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!LookupPrivilegeValueA(nullptr, "SeDebugPrivilege", &privileges.Privileges[0].Luid) ||
      !OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token))
    return false;
  bool enabled = AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr) &&
                 GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return enabled;
}

// The processes in Toolhelp order, as a JSON array of [pid, name].
std::string ProcessWalk() {
  std::string walk = "[";
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return "[]";
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (walk.size() > 1) walk += ", ";
    walk += "[" + std::to_string(entry.th32ProcessID) + ", \"" + ToUtf8(entry.szExeFile) + "\"]";
  }
  CloseHandle(snapshot);
  return walk + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: process_probe_host.exe DLL [--busy] [--touch-mb N] [--enable-debug]\n");
    return 1;
  }
  bool busy = false, enableDebug = false;
  size_t touchBytes = 0;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--busy") == 0) busy = true;
    if (strcmp(argv[i], "--enable-debug") == 0) enableDebug = true;
    if (strcmp(argv[i], "--touch-mb") == 0 && i + 1 < argc) touchBytes = static_cast<size_t>(atoi(argv[++i])) << 20;
  }
  HMODULE dll = LoadLibraryA(argv[1]);
  auto detect =
      dll ? reinterpret_cast<vantrel_detect_query_fn>(reinterpret_cast<void*>(GetProcAddress(dll, "detect_query")))
          : nullptr;
  if (detect == nullptr) {
    fprintf(stderr, "process_probe_host: cannot use %s\n", argv[1]);
    return 2;
  }
  char* touched = nullptr;
  if (touchBytes != 0) {
    touched = static_cast<char*>(VirtualAlloc(nullptr, touchBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (touched != nullptr) memset(touched, 0x5A, touchBytes);
  }
  HANDLE spinner = busy ? CreateThread(nullptr, 0, Spin, nullptr, 0, nullptr) : nullptr;
  if (spinner != nullptr) Sleep(100);  // let it reach its processor before the first sample

  if (enableDebug && !EnableDebugPrivilege()) {
    fprintf(stderr, "process_probe_host: cannot enable SeDebugPrivilege\n");
    return 3;
  }
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  long debugBefore = DebugPrivilegeState();
  uint64_t cpuBefore = OwnCpuTime(), wallBefore = WallClock();
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  std::string report = ToUtf8(detect());
  QueryPerformanceCounter(&end);
  uint64_t cpuAfter = OwnCpuTime(), wallAfter = WallClock();
  long debugAfter = DebugPrivilegeState();

  keepBusy = 0;
  if (spinner != nullptr) {
    WaitForSingleObject(spinner, INFINITE);
    CloseHandle(spinner);
  }
  double callMs = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  double ownUsage = wallAfter > wallBefore
                        ? 100.0 * static_cast<double>(cpuAfter - cpuBefore) / system.dwNumberOfProcessors /
                              static_cast<double>(wallAfter - wallBefore)
                        : 0.0;
  _setmode(_fileno(stdout), _O_BINARY);
  printf(
      "{\"pid\": %lu, \"processors\": %lu, \"callMs\": %.1f, \"ownUsage\": %.2f, \"debugBefore\": %ld, "
      "\"debugAfter\": %ld, \"walk\": %s}\n",
      GetCurrentProcessId(), system.dwNumberOfProcessors, callMs, ownUsage, debugBefore, debugAfter,
      ProcessWalk().c_str());
  fwrite(report.data(), 1, report.size(), stdout);
  fputc('\n', stdout);
  fflush(stdout);
  if (touched != nullptr) VirtualFree(touched, 0, MEM_RELEASE);
  FreeLibrary(dll);
  return 0;
}
