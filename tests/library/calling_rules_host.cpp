// A host that uses Vantrel.dll the ways hosts get wrong, for
// tests/library/test_calling_rules.py and a benchmark of the call lock:
//
//   calling_rules_host overlap DLL THREADS ROUNDS DIR
//     Each round starts THREADS threads that wait on one event, releases them
//     together; each calls detect_query and writes its copy of the text to
//     DIR\round-R-call-T.txt (UTF-16LE). A round whose calls have not all
//     returned within its time limit ends the program with status 5.
//   calling_rules_host cycles DLL WARMUP CYCLES [DIR]
//     WARMUP + CYCLES times LoadLibrary / detect_query / FreeLibrary; after
//     each cycle prints "cycle K: private=N handle=H" (committed private
//     bytes and the value of a fresh handle). The first cycle pins every
//     module the DLL brought in, so that only what the DLL itself keeps
//     is seen. The last cycle's text goes to DIR\last.txt (UTF-16LE).
//   calling_rules_host time DLL CALLS
//     CALLS calls in a row in one load; prints "call K: us=N" for each.
//   calling_rules_host refused DLL WARMUP CYCLES
//     Loads and unloads the DLL once (pinning its modules), then makes
//     InitializeCriticalSectionAndSpinCount fail in this process, as Windows
//     XP's does when memory is short, and tries WARMUP + CYCLES loads, each of
//     which must fail; prints "cycle K: ..." as cycles does.
//
// Exit status: 0 done, 1 bad arguments, 2 the DLL does not load, 3 it has no
// detect_query, 4 a copy cannot be written, 5 a round did not return in time,
// 6 a load that should have been refused was not (or the refusal could not
// be arranged).
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "vantrel.h"

namespace {

constexpr int kExitBadArguments = 1;
constexpr int kExitNotLoaded = 2;
constexpr int kExitNoExport = 3;
constexpr int kExitCannotWrite = 4;
constexpr int kExitTimedOut = 5;
constexpr int kExitNotRefused = 6;

// A call lasts a second or two; a round gets ample room for each of its
// callers on a loaded machine, and a round that hangs ends the program.
DWORD RoundLimitMs(int callers) { return 30000 + 10000 * static_cast<DWORD>(callers); }

[[noreturn]] void Quit(int status) {
  fflush(stdout);
  fflush(stderr);
  // Callers stuck inside the library may hold locks ExitProcess would wait for.
  TerminateProcess(GetCurrentProcess(), status);
  ExitProcess(status);
}

vantrel_detect_query_fn LoadQuery(const wchar_t* path, HMODULE* module) {
  *module = LoadLibraryW(path);
  if (*module == nullptr) {
    fprintf(stderr, "calling_rules_host: cannot load the DLL (error %lu)\n", GetLastError());
    Quit(kExitNotLoaded);
  }
  auto query =
      reinterpret_cast<vantrel_detect_query_fn>(reinterpret_cast<void*>(GetProcAddress(*module, "detect_query")));
  if (query == nullptr) {
    fprintf(stderr, "calling_rules_host: the DLL has no detect_query\n");
    Quit(kExitNoExport);
  }
  return query;
}

struct Caller {
  vantrel_detect_query_fn query;
  HANDLE start;
  std::wstring copy;
};

DWORD WINAPI CallOnce(void* argument) {
  Caller* caller = static_cast<Caller*>(argument);
  WaitForSingleObject(caller->start, INFINITE);
  // Copied at once: a waiting caller's call may overwrite the text next.
  const wchar_t* text = caller->query();
  caller->copy.assign(text, wcslen(text));
  return 0;
}

bool WriteCopy(const std::wstring& path, const std::wstring& text) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (file == nullptr) return false;
  size_t bytes = text.size() * sizeof(wchar_t);
  bool written = fwrite(text.data(), 1, bytes, file) == bytes;
  return fclose(file) == 0 && written;
}

int Overlap(const wchar_t* dll, int threads, int rounds, const std::wstring& dir) {
  HMODULE module;
  vantrel_detect_query_fn query = LoadQuery(dll, &module);
  for (int round = 1; round <= rounds; ++round) {
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<Caller> callers(threads, Caller{query, start, std::wstring()});
    std::vector<HANDLE> handles;
    for (Caller& caller : callers) handles.push_back(CreateThread(nullptr, 0, CallOnce, &caller, 0, nullptr));
    SetEvent(start);
    DWORD waited = WaitForMultipleObjects(threads, handles.data(), TRUE, RoundLimitMs(threads));
    if (waited == WAIT_TIMEOUT || waited == WAIT_FAILED) {
      printf("round %d: the calls did not return within %lu ms\n", round, RoundLimitMs(threads));
      Quit(kExitTimedOut);
    }
    for (int i = 0; i < threads; ++i) {
      CloseHandle(handles[i]);
      std::wstring path = dir + L"\\round-" + std::to_wstring(round) + L"-call-" + std::to_wstring(i + 1) + L".txt";
      if (!WriteCopy(path, callers[i].copy)) {
        fprintf(stderr, "calling_rules_host: cannot write %ls\n", path.c_str());
        Quit(kExitCannotWrite);
      }
    }
    CloseHandle(start);
    printf("round %d: %d calls returned\n", round, threads);
  }
  FreeLibrary(module);
  return 0;
}

// Loads every module of the process but `except` once more, so that none
// leaves when the DLL does.
void PinModules(HMODULE except) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  MODULEENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
    if (entry.hModule != except) LoadLibraryW(entry.szExePath);
  }
  CloseHandle(snapshot);
}

void PrintCycle(int cycle) {
  // PagefileUsage is the committed private memory (Wine leaves PrivateUsage at 0).
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  HANDLE probe = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  printf("cycle %d: private=%llu handle=%llu\n", cycle, static_cast<unsigned long long>(counters.PagefileUsage),
         static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(probe)));
  if (probe) CloseHandle(probe);
}

int Cycles(const wchar_t* dll, int warmUp, int cycles, const wchar_t* dir) {
  std::wstring last;
  for (int cycle = 1; cycle <= warmUp + cycles; ++cycle) {
    HMODULE module;
    vantrel_detect_query_fn query = LoadQuery(dll, &module);
    const wchar_t* text = query();
    if (cycle == warmUp + cycles) last.assign(text, wcslen(text));
    if (cycle == 1) PinModules(module);
    FreeLibrary(module);
    PrintCycle(cycle);
  }
  if (dir != nullptr && !WriteCopy(std::wstring(dir) + L"\\last.txt", last)) {
    fprintf(stderr, "calling_rules_host: cannot write the last copy into %ls\n", dir);
    return kExitCannotWrite;
  }
  return 0;
}

BOOL WINAPI RefuseLock(LPCRITICAL_SECTION, DWORD) {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return FALSE;
}

// Overwrites the start of kernel32's InitializeCriticalSectionAndSpinCount
// (where every module's import of it leads) with a jump to RefuseLock.
bool RefuseLocks() {
  void* target = reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "InitializeCriticalSectionAndSpinCount"));
  if (target == nullptr) return false;
  ULONG_PTR to = reinterpret_cast<ULONG_PTR>(&RefuseLock);
#ifdef _WIN64
  unsigned char jump[12] = {0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xE0};  // mov rax, to; jmp rax
  memcpy(jump + 2, &to, 8);
#else
  unsigned char jump[7] = {0xB8, 0, 0, 0, 0, 0xFF, 0xE0};  // mov eax, to; jmp eax
  memcpy(jump + 1, &to, 4);
#endif
  DWORD protection;
  if (!VirtualProtect(target, sizeof jump, PAGE_EXECUTE_READWRITE, &protection)) return false;
  memcpy(target, jump, sizeof jump);
  VirtualProtect(target, sizeof jump, protection, &protection);
  FlushInstructionCache(GetCurrentProcess(), target, sizeof jump);
  return true;
}

int Refused(const wchar_t* dll, int warmUp, int cycles) {
  HMODULE module;
  LoadQuery(dll, &module);
  PinModules(module);
  FreeLibrary(module);
  if (!RefuseLocks()) {
    fprintf(stderr, "calling_rules_host: cannot make InitializeCriticalSectionAndSpinCount fail\n");
    return kExitNotRefused;
  }
  for (int cycle = 1; cycle <= warmUp + cycles; ++cycle) {
    module = LoadLibraryW(dll);
    if (module != nullptr) {
      fprintf(stderr, "calling_rules_host: the DLL loaded without its lock\n");
      Quit(kExitNotRefused);
    }
    PrintCycle(cycle);
  }
  return 0;
}

int Time(const wchar_t* dll, int calls) {
  HMODULE module;
  vantrel_detect_query_fn query = LoadQuery(dll, &module);
  LARGE_INTEGER frequency, before, after;
  QueryPerformanceFrequency(&frequency);
  for (int call = 1; call <= calls; ++call) {
    QueryPerformanceCounter(&before);
    query();
    QueryPerformanceCounter(&after);
    long long us = (after.QuadPart - before.QuadPart) * 1000000 / frequency.QuadPart;
    printf("call %d: us=%lld\n", call, us);
  }
  FreeLibrary(module);
  return 0;
}

int Count(const wchar_t* text, int least, int most) {
  wchar_t* end = nullptr;
  long value = wcstol(text, &end, 10);
  if (*text == L'\0' || *end != L'\0' || value < least || value > most) {
    fprintf(stderr, "calling_rules_host: %ls is no number from %d to %d\n", text, least, most);
    Quit(kExitBadArguments);
  }
  return static_cast<int>(value);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring mode = argc > 1 ? argv[1] : L"";
  int status = kExitBadArguments;
  if (mode == L"overlap" && argc == 6) {
    status = Overlap(argv[2], Count(argv[3], 1, MAXIMUM_WAIT_OBJECTS), Count(argv[4], 1, 1000), argv[5]);
  } else if (mode == L"cycles" && (argc == 5 || argc == 6)) {
    status = Cycles(argv[2], Count(argv[3], 1, 100000), Count(argv[4], 1, 100000), argc == 6 ? argv[5] : nullptr);
  } else if (mode == L"refused" && argc == 5) {
    status = Refused(argv[2], Count(argv[3], 1, 100000), Count(argv[4], 1, 100000));
  } else if (mode == L"time" && argc == 4) {
    status = Time(argv[2], Count(argv[3], 1, 100000));
  } else {
    fprintf(stderr,
            "usage: calling_rules_host overlap DLL THREADS ROUNDS DIR | cycles DLL WARMUP CYCLES [DIR] |"
            " refused DLL WARMUP CYCLES | time DLL CALLS\n");
  }
  fflush(stdout);
  return status;
}
