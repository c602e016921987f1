// A host that sets the C runtime's locale before it calls Vantrel.dll, as a
// host in a European locale does (the runtime, msvcrt.dll, and so its locale,
// is one for the whole process), for tests/library/test_locale.py:
//
//   locale_host DLL DIR LOCALE...
//     For each LOCALE in turn ("C", "German_Germany.1252", ...): sets it with
//     setlocale(LC_ALL, LOCALE), calls detect_query, writes the report as
//     UTF-8 to DIR\report-K.json (K from 1) and prints "K LOCALE NUMBER",
//     where NUMBER is 1.5 as the locale itself writes it ("%.2f").
//
// Exit status: 0 done, 1 bad arguments, 2 the DLL does not load, 3 it has no
// detect_query, 4 a report cannot be written, 5 the runtime does not know a
// locale, 6 the call changed the host's locale.
#include <windows.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "utf16_text.h"
#include "vantrel.h"

namespace {

constexpr int kExitBadArguments = 1;
constexpr int kExitNotLoaded = 2;
constexpr int kExitNoExport = 3;
constexpr int kExitCannotWrite = 4;
constexpr int kExitUnknownLocale = 5;
constexpr int kExitLocaleChanged = 6;

bool WriteUtf8(const std::string& path, const wchar_t* text) {
  if (text == nullptr) return false;
  const std::string utf8 = ToUtf8(text);
  if (utf8.empty() && *text != L'\0') return false;
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size();
  return fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: locale_host DLL DIR LOCALE...\n");
    return kExitBadArguments;
  }
  HMODULE dll = LoadLibraryA(argv[1]);
  if (dll == nullptr) {
    fprintf(stderr, "locale_host: %s does not load: error %lu\n", argv[1], GetLastError());
    return kExitNotLoaded;
  }
  auto query = reinterpret_cast<vantrel_detect_query_fn>(reinterpret_cast<void*>(GetProcAddress(dll, "detect_query")));
  if (query == nullptr) {
    fprintf(stderr, "locale_host: %s has no detect_query\n", argv[1]);
    return kExitNoExport;
  }
  for (int i = 3; i < argc; ++i) {
    const char* set = setlocale(LC_ALL, argv[i]);
    if (set == nullptr) {
      fprintf(stderr, "locale_host: the runtime does not know the locale %s\n", argv[i]);
      return kExitUnknownLocale;
    }
    const std::string hostsLocale = set;
    const wchar_t* report = query();
    const char* after = setlocale(LC_ALL, nullptr);
    if (after == nullptr || hostsLocale != after) {
      fprintf(stderr, "locale_host: the call changed the locale %s to %s\n", hostsLocale.c_str(), after ? after : "?");
      return kExitLocaleChanged;
    }
    const int call = i - 2;
    const std::string path = std::string(argv[2]) + "\\report-" + std::to_string(call) + ".json";
    if (!WriteUtf8(path, report)) {
      fprintf(stderr, "locale_host: %s cannot be written\n", path.c_str());
      return kExitCannotWrite;
    }
    // The runtime's own printf (msvcrt's _snprintf), in the locale just set.
    char number[32];
    _snprintf(number, sizeof number - 1, "%.2f", 1.5);
    number[sizeof number - 1] = '\0';
    printf("%d %s %s\n", call, argv[i], number);
  }
  fflush(stdout);
  return 0;
}
