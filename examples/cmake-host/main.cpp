// Writes Vantrel's report as UTF-8 to standard output, calling the library
// through its import library.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <string>

#include <vantrel.h>

static std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size) - 1);  // without the NUL
  return out;
}

int main() {
  const std::string report = Utf8(detect_query());
  if (report.empty()) {
    fputs("vantrel-cmake-host: the report cannot be converted to UTF-8\n", stderr);
    return 1;
  }
  _setmode(_fileno(stdout), _O_BINARY);
  if (fwrite(report.data(), 1, report.size(), stdout) != report.size() || fputc('\n', stdout) == EOF ||
      fflush(stdout) != 0) {
    fputs("vantrel-cmake-host: standard output cannot be written\n", stderr);
    return 1;
  }
  return 0;
}
