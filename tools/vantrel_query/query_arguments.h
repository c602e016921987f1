// The command line of vantrel-query: its flags with their help, its exit
// statuses, and the reading of the arguments. No platform calls: the unit
// tests read argument lists as tables.
#pragma once

#include <string>
#include <vector>

// The exit statuses, as the help and the README list them.
enum QueryExitStatus {
  kExitSuccess = 0,
  kExitBadArguments = 1,
  kExitDllNotLoaded = 2,
  kExitNoDetectQuery = 3,
  kExitCannotWrite = 4,  // standard output, a --save-each file or the --html page
  kExitNotAReport = 5,  // --redact: the library's result is no report, so nothing was redacted or written
};

struct QueryOptions {
  int repeat = 1;
  bool stats = false;
  bool redact = false;  // personal data replaced in the reports and the page
  std::wstring saveDir;  // empty: reports are not saved
  std::wstring htmlPath;  // empty: no viewer page is written
};

enum class ArgumentsVerdict { kRun, kHelp, kBad };

// Reads the arguments (those after the program's name) into `options`. kHelp
// for /?, -h or --help; kBad with `problem` (one line, without its line end)
// naming the argument it rejects.
ArgumentsVerdict ParseQueryArguments(const std::vector<std::wstring>& arguments, QueryOptions* options,
                                     std::wstring* problem);

// What /?, -h and --help print: the usage, every flag and the exit statuses.
std::wstring QueryHelpText();
