// vantrel-query: loads Vantrel.dll from its own folder, calls detect_query
// and writes the report to standard output as UTF-8.
//
//   vantrel-query.exe [--repeat N] [--save-each DIR] [--stats] [--html FILE] [--redact]
//
// --repeat N     call N times (soak and benchmark runs); the last report is printed
// --save-each D  also write every report to D\report-K.json (UTF-8)
// --stats        after every call, print to standard error the private bytes and
//                peak working set of this process and the value of a freshly
//                created handle
// --html FILE    also write FILE: the report viewer page with the (last) report
//                and the log block of its call embedded
// --redact       replace the computer name, the user name and the network
//                addresses in everything written (report_redaction.h), and
//                say on standard error what was replaced
//
// Paths and arguments are UTF-16 throughout, so the tool runs under any file
// name, from any folder, and saves into a folder of any name.
//
// Exit status: 0 success, 1 bad arguments, 2 the DLL cannot be loaded,
// 3 it has no detect_query, 4 a file cannot be written.
#include <windows.h>
#include <psapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vantrel.h"

#include "html_report.h"
#include "report_redaction.h"
#include "tool_output.h"
#include "utf8_text.h"

namespace {

const wchar_t kUsage[] = L"usage: vantrel-query.exe [--repeat N] [--save-each DIR] [--stats] [--html FILE] [--redact]\n";

struct Options {
  int repeat = 1;
  bool stats = false;
  bool redact = false;
  std::wstring saveDir;   // empty: reports are not saved
  std::wstring htmlPath;  // empty: no viewer page is written
};

// Reads the arguments into `options`; false on one it does not know or one
// that lacks its value.
bool ParseArguments(int argc, wchar_t** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == L"--repeat" && hasValue) {
      options->repeat = _wtoi(argv[++i]);
    } else if (argument == L"--save-each" && hasValue) {
      options->saveDir = argv[++i];
    } else if (argument == L"--html" && hasValue) {
      options->htmlPath = argv[++i];
    } else if (argument == L"--stats") {
      options->stats = true;
    } else if (argument == L"--redact") {
      options->redact = true;
    } else {
      return false;
    }
  }
  return true;
}

// The folder of this program, with its trailing backslash; empty when the
// module path cannot be read.
std::wstring OwnFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return L"";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) return L"";  // longer than any Windows path
    path.resize(path.size() * 2);
  }
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

void PrintStats(int call) {
  // PagefileUsage is the committed private memory (Wine leaves the newer
  // PrivateUsage field at 0).
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  HANDLE probe = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Figures of a 64-bit process may pass 32 bits: printed from 64-bit values.
  fprintf(stderr, "call %d: private=%s peak=%s handle=%s\n", call,
          std::to_string(static_cast<uint64_t>(counters.PagefileUsage)).c_str(),
          std::to_string(static_cast<uint64_t>(counters.PeakWorkingSetSize)).c_str(),
          std::to_string(static_cast<uint64_t>(reinterpret_cast<ULONG_PTR>(probe))).c_str());
  if (probe) CloseHandle(probe);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  if (!ParseArguments(argc, argv, &options)) {
    PrintError(kUsage);
    return 1;
  }
  if (options.repeat < 1) {
    PrintError(L"vantrel-query: --repeat needs a positive count\n");
    return 1;
  }

  const std::wstring dllPath = OwnFolder() + L"Vantrel.dll";
  HMODULE dll = LoadLibraryW(dllPath.c_str());
  if (dll == nullptr) {
    DWORD error = GetLastError();
    PrintError(L"vantrel-query: cannot load " + dllPath + L" (error " + std::to_wstring(error) + L")\n");
    return 2;
  }
  auto detect = reinterpret_cast<vantrel_detect_query_fn>(reinterpret_cast<void*>(GetProcAddress(dll, "detect_query")));
  if (detect == nullptr) {
    PrintError(L"vantrel-query: " + dllPath + L" has no detect_query\n");
    FreeLibrary(dll);
    return 3;
  }

  std::string report;
  uint64_t logStart = 0;
  RedactionCounts redacted;
  for (int call = 1; call <= options.repeat; ++call) {
    if (call == options.repeat) logStart = DiagnosticLogSize();
    report = ToUtf8(detect());
    if (options.redact) report = RedactReport(report, &redacted);
    if (!options.saveDir.empty() &&
        !WriteWholeFile(options.saveDir + L"\\report-" + std::to_wstring(call) + L".json", report)) {
      PrintError(L"vantrel-query: cannot write into " + options.saveDir + L"\n");
      FreeLibrary(dll);
      return 4;
    }
    if (options.stats) PrintStats(call);
  }
  if (!options.htmlPath.empty() && !WriteHtmlReport(options.htmlPath, report, DiagnosticLogSince(logStart))) {
    PrintError(L"vantrel-query: cannot write " + options.htmlPath + L"\n");
    FreeLibrary(dll);
    return 4;
  }
  if (options.redact) PrintError(RedactionLine(redacted));
  _setmode(_fileno(stdout), _O_BINARY);
  fwrite(report.data(), 1, report.size(), stdout);
  fputc('\n', stdout);
  fflush(stdout);
  FreeLibrary(dll);
  return 0;
}
