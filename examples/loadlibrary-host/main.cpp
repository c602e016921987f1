// Loads Vantrel.dll from the program's own folder (a full path, never the
// search order, which a planted DLL could answer), looks detect_query up and
// writes its report as UTF-8 to standard output.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <vantrel.h>

static std::wstring DllBesideProgram() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      std::wstring folder(path.data(), length);
      return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"Vantrel.dll";
    }
    path.resize(path.size() * 2);  // the name was cut: try a larger buffer
  }
}

static std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size) - 1);  // without the NUL
  return out;
}

int main() {
  const std::wstring dll_path = DllBesideProgram();
  HMODULE dll = dll_path.empty() ? nullptr : LoadLibraryW(dll_path.c_str());
  if (dll == nullptr) {
    fprintf(stderr, "vantrel-loadlibrary-host: Vantrel.dll cannot be loaded (error %lu)\n", GetLastError());
    return 2;
  }
  const vantrel_detect_query_fn detect =
      reinterpret_cast<vantrel_detect_query_fn>(reinterpret_cast<void*>(GetProcAddress(dll, "detect_query")));
  if (detect == nullptr) {
    fputs("vantrel-loadlibrary-host: Vantrel.dll has no detect_query\n", stderr);
    return 3;
  }
  const std::string report = Utf8(detect());
  if (report.empty()) {
    fputs("vantrel-loadlibrary-host: the report cannot be converted to UTF-8\n", stderr);
    return 1;
  }
  _setmode(_fileno(stdout), _O_BINARY);
  if (fwrite(report.data(), 1, report.size(), stdout) != report.size() || fputc('\n', stdout) == EOF ||
      fflush(stdout) != 0) {
    fputs("vantrel-loadlibrary-host: standard output cannot be written\n", stderr);
    return 1;
  }
  return 0;
}
