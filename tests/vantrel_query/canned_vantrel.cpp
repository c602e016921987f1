// A stand-in Vantrel.dll for the tests of vantrel-query.exe itself: its
// detect_query returns the UTF-8 text of canned_report.json from the DLL's
// folder as UTF-16 (call N returns canned_report-N.json where there is one,
// so that the reports of a run can differ), and appends the bytes of canned_log.txt from the same
// folder to device_log_debug.txt in the current directory, as the library
// appends its block. So a test hands the host any report and log it needs.
#include <windows.h>

#include <cstdio>
#include <string>

#include "utf16_text.h"

namespace {

HMODULE g_self = nullptr;
std::wstring g_report;
int g_calls = 0;

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(g_self, path, MAX_PATH);
  std::wstring folder(path, n);
  size_t slash = folder.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

}  // namespace

extern "C" const wchar_t* detect_query(void) {
  std::string report = ReadFileBytes(OwnFolder() + L"canned_report-" + std::to_wstring(++g_calls) + L".json");
  if (report.empty()) report = ReadFileBytes(OwnFolder() + L"canned_report.json");
  g_report = FromUtf8(report);
  std::string log = ReadFileBytes(OwnFolder() + L"canned_log.txt");
  FILE* f = fopen("device_log_debug.txt", "ab");
  if (f != nullptr) {
    fwrite(log.data(), 1, log.size(), f);
    fclose(f);
  }
  return g_report.c_str();
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_self = instance;
  return TRUE;
}
