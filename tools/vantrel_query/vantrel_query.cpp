// vantrel-query: loads Vantrel.dll from its own folder, calls detect_query
// and writes the report to standard output as UTF-8. Its flags and exit
// statuses are in query_arguments.cpp (`vantrel-query.exe /?` prints them).
//
// A report file that cannot be written costs that file alone: the calls
// still run, the report is still printed, and the exit status says 4. Under
// --redact a result that is no report ends the run with 5 and is written
// nowhere, since what of it is personal cannot be told. What
// can be checked of the output paths before the first call is checked then,
// so that a bad path is said at once, not after every call has run.
//
// Paths and arguments are UTF-16 throughout, so the tool runs under any file
// name, from any folder, and saves into a folder of any name.
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vantrel.h"

#include "html_report.h"
#include "library_path.h"
#include "query_arguments.h"
#include "report_redaction.h"
#include "tool_output.h"
#include "utf8_text.h"

namespace {

#ifdef _WIN64
const wchar_t kThisBuild[] = L"64-bit (x86-64)";
const wchar_t kOtherBuild[] = L"32-bit";
#else
const wchar_t kThisBuild[] = L"32-bit (x86)";
const wchar_t kOtherBuild[] = L"64-bit";
#endif

// Says on standard error that `what` failed, with the system's reason and
// what follows from it; false for an error.
bool Succeeded(DWORD error, const std::wstring& what, const std::wstring& consequence = L"") {
  if (error == 0) return true;
  PrintError(L"vantrel-query: " + what + L" (" + SystemErrorText(error) + L")" + consequence + L"\n");
  return false;
}

// The path of this program's file: 0, or the system's error.
DWORD ProgramPath(std::wstring* path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
    if (n == 0) return GetLastError();
    if (n < buffer.size()) {
      buffer.resize(n);
      *path = buffer;
      return 0;
    }
    if (buffer.size() >= 32768) return ERROR_INSUFFICIENT_BUFFER;  // longer than any Windows path
    buffer.resize(buffer.size() * 2);
  }
}

// Vantrel.dll from this program's folder, or nothing: without the folder it
// is not looked for elsewhere.
HMODULE LoadLibraryBesideProgram(std::wstring* dllPath) {
  std::wstring program;
  DWORD error = ProgramPath(&program);
  if (error != 0 || !LibraryPathBeside(program, dllPath)) {
    PrintError(L"vantrel-query: cannot learn the folder of this program" +
               (error != 0 ? L" (" + SystemErrorText(error) + L")" : L"") +
               L", the only place Vantrel.dll is loaded from\n");
    return nullptr;
  }
  HMODULE dll = LoadLibraryW(dllPath->c_str());
  if (dll == nullptr) {
    error = GetLastError();
    std::wstring message = L"vantrel-query: cannot load " + *dllPath + L" (" + SystemErrorText(error) + L")";
    if (error == ERROR_BAD_EXE_FORMAT) {
      message += std::wstring(L": it is not a ") + kThisBuild + L" DLL, most likely the " + kOtherBuild +
                 L" build's; this program loads only the Vantrel.dll of its own build";
    }
    PrintError(message + L"\n");
  }
  return dll;
}

std::wstring SaveFilePath(const std::wstring& dir, int call) {
  return dir + L"\\report-" + std::to_wstring(call) + L".json";
}

// Checks, before the first call, what can be checked of the output paths:
// the --save-each folder exists and takes its first file, the --html file can
// be made. A path found bad is said at once and dropped from `options`;
// false when one was.
bool CheckOutputPaths(QueryOptions* options) {
  bool allGood = true;
  if (!options->saveDir.empty() && !Succeeded(CheckFolderTakesFile(options->saveDir, SaveFilePath(options->saveDir, 1)),
                                              L"cannot write into " + options->saveDir)) {
    options->saveDir.clear();
    allGood = false;
  }
  if (!options->htmlPath.empty() &&
      !Succeeded(CheckFileCanBeWritten(options->htmlPath), L"cannot write the viewer page " + options->htmlPath)) {
    options->htmlPath.clear();
    allGood = false;
  }
  return allGood;
}

// Writes the viewer page with the report and log block inside, and says where.
bool WriteViewerPage(const std::wstring& path, const std::string& report, const std::string& log) {
  std::string page = BuildHtmlReport(report, log);
  if (page.empty()) {
    PrintError(L"vantrel-query: the viewer inside this program lacks its report slots; " + path + L" is not written\n");
    return false;
  }
  if (!Succeeded(WriteWholeFile(path, page), L"cannot write the viewer page " + path)) return false;
  PrintError(L"vantrel-query: viewer page written to " + FullPathName(path) + L"\n");
  return true;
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
  QueryOptions options;
  std::wstring problem;
  switch (ParseQueryArguments(std::vector<std::wstring>(argv + 1, argv + argc), &options, &problem)) {
    case ArgumentsVerdict::kHelp:
      return Succeeded(WriteStandardOutput(ToUtf8(QueryHelpText().c_str())),
                       L"cannot write the help to standard output")
                 ? kExitSuccess
                 : kExitCannotWrite;
    case ArgumentsVerdict::kBad: PrintError(problem + L"\n"); return kExitBadArguments;
    case ArgumentsVerdict::kRun: break;
  }

  std::wstring dllPath;
  HMODULE dll = LoadLibraryBesideProgram(&dllPath);
  if (dll == nullptr) return kExitDllNotLoaded;
  auto detect = reinterpret_cast<vantrel_detect_query_fn>(reinterpret_cast<void*>(GetProcAddress(dll, "detect_query")));
  if (detect == nullptr) {
    const DWORD error = GetLastError();
    PrintError(L"vantrel-query: " + dllPath + L" has no detect_query (" + SystemErrorText(error) + L")\n");
    FreeLibrary(dll);
    return kExitNoDetectQuery;
  }

  bool fileFailed = !CheckOutputPaths(&options);
  std::string report;
  // One run, one set of placeholders: every report of it is redacted alike.
  RedactionRun redaction;
  if (options.redact) redaction.facts = LearnMachineFacts();
  uint64_t logStart = 0;
  // The count may be INT_MAX: the loop ends at the last call, not past it.
  for (int call = 1;; ++call) {
    if (call == options.repeat) logStart = DiagnosticLogSize();
    report = ToUtf8(detect());
    std::string redacted;
    if (options.redact && RedactReport(report, &redaction, &redacted) == kNotAReport) {
      // Nothing of it can be told apart: it is neither printed nor saved, and the run ends.
      PrintError(L"vantrel-query: the library's result" +
                 (options.repeat > 1 ? L" of call " + std::to_wstring(call) : std::wstring()) +
                 L" could not be read as a report, so it was not redacted; nothing of it is written\n");
      FreeLibrary(dll);
      return kExitNotAReport;
    }
    if (options.redact) report.swap(redacted);
    if (!options.saveDir.empty()) {
      const std::wstring path = SaveFilePath(options.saveDir, call);
      if (!Succeeded(WriteWholeFile(path, report), L"cannot write " + path,
                     call < options.repeat ? L"; the later reports are not saved" : L"")) {
        options.saveDir.clear();
        fileFailed = true;
      }
    }
    if (options.stats) PrintStats(call);
    if (call == options.repeat) break;
  }
  if (!options.htmlPath.empty() && !WriteViewerPage(options.htmlPath, report, DiagnosticLogSince(logStart))) {
    fileFailed = true;
  }
  if (options.redact) PrintError(RedactionLine(redaction));
  const bool printed = Succeeded(WriteStandardOutput(report + "\n"), L"cannot write the report to standard output");
  FreeLibrary(dll);
  return printed && !fileFailed ? kExitSuccess : kExitCannotWrite;
}
