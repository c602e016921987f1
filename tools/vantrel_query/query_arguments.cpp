// The flags of vantrel-query, once: the parser and the help text both read
// the table below, so a flag is added by one row (and its field in
// QueryOptions).
#include "query_arguments.h"

#include <climits>

namespace {

const wchar_t kProgram[] = L"vantrel-query: ";

// Stores the flag's value in `options` (`value` is empty for a flag that
// takes none); false with `problem` when the value is not one it accepts.
using ApplyFlag = bool (*)(const std::wstring& value, QueryOptions* options, std::wstring* problem);

struct Flag {
  const wchar_t* name;
  const wchar_t* valueName;  // nullptr: the flag takes no value
  const wchar_t* help;  // lines of the help text, '\n' between them
  ApplyFlag apply;
};

// A whole positive decimal number that fits an int: digits only, no sign, no
// blanks, nothing after them.
bool ParseCallCount(const std::wstring& text, int* count) {
  if (text.empty()) return false;
  long long value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + (c - L'0');
    if (value > INT_MAX) return false;
  }
  if (value < 1) return false;
  *count = static_cast<int>(value);
  return true;
}

bool ApplyRepeat(const std::wstring& value, QueryOptions* options, std::wstring* problem) {
  if (ParseCallCount(value, &options->repeat)) return true;
  *problem = L"--repeat takes a whole number from 1 to " + std::to_wstring(INT_MAX) + L", not \"" + value + L"\"";
  return false;
}

// An empty path would name no file at all.
bool ApplyPath(const wchar_t* flag, const wchar_t* what, const std::wstring& value, std::wstring* target,
               std::wstring* problem) {
  if (value.empty()) {
    *problem = std::wstring(flag) + L" needs " + what + L", not an empty text";
    return false;
  }
  *target = value;
  return true;
}

bool ApplySaveEach(const std::wstring& value, QueryOptions* options, std::wstring* problem) {
  return ApplyPath(L"--save-each", L"a folder name", value, &options->saveDir, problem);
}

bool ApplyHtml(const std::wstring& value, QueryOptions* options, std::wstring* problem) {
  return ApplyPath(L"--html", L"a file name", value, &options->htmlPath, problem);
}

bool ApplyStats(const std::wstring&, QueryOptions* options, std::wstring*) {
  options->stats = true;
  return true;
}

bool ApplyRedact(const std::wstring&, QueryOptions* options, std::wstring*) {
  options->redact = true;
  return true;
}

const Flag kFlags[] = {
    {L"--repeat", L"N",
     L"call the library N times (soak and benchmark runs), N a\n"
     L"whole number from 1 to 2147483647; the last report is\n"
     L"printed",
     ApplyRepeat},
    {L"--save-each", L"DIR",
     L"also write every report to DIR\\report-K.json (UTF-8);\n"
     L"the folder DIR must exist",
     ApplySaveEach},
    {L"--stats", nullptr,
     L"after every call, print to standard error the committed\n"
     L"private bytes and peak working set of this process and\n"
     L"the value of a freshly created handle",
     ApplyStats},
    {L"--html", L"FILE",
     L"also write FILE: the report viewer page with the (last)\n"
     L"report and the log block of its call inside; standard\n"
     L"error says where it was written",
     ApplyHtml},
    {L"--redact", nullptr,
     L"replace the computer name, the user name, the network\n"
     L"addresses and the hardware (MAC) addresses in the reports\n"
     L"and the viewer page (standard output, --save-each,\n"
     L"--html), and say on standard error what was replaced;\n"
     L"standard error's own messages keep their paths",
     ApplyRedact},
};

const wchar_t* const kHelpNames[] = {L"/?", L"-h", L"--help"};

bool IsHelp(const std::wstring& argument) {
  for (const wchar_t* name : kHelpNames) {
    if (argument == name) return true;
  }
  return false;
}

const Flag* FindFlag(const std::wstring& argument) {
  for (const Flag& flag : kFlags) {
    if (argument == flag.name) return &flag;
  }
  return nullptr;
}

std::wstring FlagWithValue(const Flag& flag) {
  std::wstring text = flag.name;
  if (flag.valueName != nullptr) text += std::wstring(L" ") + flag.valueName;
  return text;
}

// One entry of the help: the flag in a column of its own, its lines beside it.
void AppendHelpEntry(std::wstring& text, const std::wstring& left, const std::wstring& help) {
  const size_t kColumn = 19;
  std::wstring line = L"  " + left;
  line.resize(line.size() < kColumn ? kColumn : line.size() + 1, L' ');
  size_t start = 0;
  for (;;) {
    size_t end = help.find(L'\n', start);
    text += line + help.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start) + L"\n";
    if (end == std::wstring::npos) break;
    start = end + 1;
    line.assign(kColumn, L' ');
  }
}

}  // namespace

ArgumentsVerdict ParseQueryArguments(const std::vector<std::wstring>& arguments, QueryOptions* options,
                                     std::wstring* problem) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    if (IsHelp(argument)) return ArgumentsVerdict::kHelp;
    const Flag* flag = FindFlag(argument);
    if (flag == nullptr) {
      *problem = kProgram + (L"unknown argument \"" + argument + L"\" (vantrel-query.exe --help lists the flags)");
      return ArgumentsVerdict::kBad;
    }
    std::wstring value;
    if (flag->valueName != nullptr) {
      if (i + 1 == arguments.size()) {
        *problem = kProgram + (argument + L" needs a value: " + FlagWithValue(*flag));
        return ArgumentsVerdict::kBad;
      }
      value = arguments[++i];
    }
    if (!flag->apply(value, options, problem)) {
      *problem = kProgram + *problem;
      return ArgumentsVerdict::kBad;
    }
  }
  return ArgumentsVerdict::kRun;
}

std::wstring QueryHelpText() {
  // The usage in lines of at most 79 columns, flags that do not fit on the
  // next line, under the first flag.
  const std::wstring program = L"usage: vantrel-query.exe";
  std::wstring usage = program, line = program;
  for (const Flag& flag : kFlags) {
    const std::wstring entry = L" [" + FlagWithValue(flag) + L"]";
    if (line.size() + entry.size() > 79) {
      usage += L"\n" + std::wstring(program.size(), L' ');
      line.assign(program.size(), L' ');
    }
    usage += entry;
    line += entry;
  }
  std::wstring text =
      L"vantrel-query.exe loads Vantrel.dll from its own folder, calls its detect_query\n"
      L"and writes the report to standard output as UTF-8.\n\n" +
      usage + L"\n\n";
  for (const Flag& flag : kFlags) AppendHelpEntry(text, FlagWithValue(flag), flag.help);
  AppendHelpEntry(text, L"/?, -h, --help", L"print this text");
  text +=
      L"\nExit status:\n"
      L"  0  success\n"
      L"  1  bad arguments\n"
      L"  2  the DLL cannot be loaded\n"
      L"  3  the DLL has no detect_query\n"
      L"  4  a report file cannot be written (standard output, a --save-each file or\n"
      L"     the --html page); the report is still printed when only a file fails\n"
      L"  5  --redact: the library's result could not be read as a report, so it was\n"
      L"     not redacted and nothing of it is written\n";
  return text;
}
