#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_path.h"
#include "query_arguments.h"

namespace {

struct Parsed {
  ArgumentsVerdict verdict;
  QueryOptions options;
  std::wstring problem;
};

Parsed Parse(const std::vector<std::wstring>& arguments) {
  Parsed parsed;
  parsed.verdict = ParseQueryArguments(arguments, &parsed.options, &parsed.problem);
  return parsed;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(QueryArguments, ReadsEveryFlag) {
  Parsed parsed =
      Parse({L"--repeat", L"200", L"--save-each", L"C:\\out", L"--stats", L"--html", L"p.html", L"--redact"});
  ASSERT_EQ(parsed.verdict, ArgumentsVerdict::kRun) << Narrow(parsed.problem);
  EXPECT_EQ(parsed.options.repeat, 200);
  EXPECT_EQ(parsed.options.saveDir, L"C:\\out");
  EXPECT_TRUE(parsed.options.stats);
  EXPECT_EQ(parsed.options.htmlPath, L"p.html");
  EXPECT_TRUE(parsed.options.redact);

  Parsed none = Parse({});
  EXPECT_EQ(none.verdict, ArgumentsVerdict::kRun);
  EXPECT_EQ(none.options.repeat, 1);
  EXPECT_FALSE(none.options.stats);
  EXPECT_TRUE(none.options.saveDir.empty());
  EXPECT_TRUE(none.options.htmlPath.empty());
  EXPECT_FALSE(none.options.redact);
}

TEST(QueryArguments, RepeatTakesOnlyAWholePositiveNumberThatFits) {
  const struct {
    const wchar_t* text;
    int count;  // 0: rejected
  } cases[] = {
      {L"1", 1},          {L"007", 7},        {L"2147483647", 2147483647},
      {L"2x", 0},         {L"x2", 0},         {L"", 0},
      {L"0", 0},          {L"-3", 0},         {L"+3", 0},
      {L" 3", 0},         {L"3 ", 0},         {L"1e3", 0},
      {L"2147483648", 0}, {L"4294967297", 0}, {L"99999999999", 0},
      {L"\xff13", 0},  // a fullwidth digit three
  };
  for (const auto& c : cases) {
    Parsed parsed = Parse({L"--repeat", c.text});
    if (c.count == 0) {
      EXPECT_EQ(parsed.verdict, ArgumentsVerdict::kBad) << Narrow(c.text);
      EXPECT_EQ(
          parsed.problem,
          std::wstring(L"vantrel-query: --repeat takes a whole number from 1 to 2147483647, not \"") + c.text + L"\"");
    } else {
      EXPECT_EQ(parsed.verdict, ArgumentsVerdict::kRun) << Narrow(c.text);
      EXPECT_EQ(parsed.options.repeat, c.count);
    }
  }
}

TEST(QueryArguments, RejectionsNameTheArgument) {
  const struct {
    std::vector<std::wstring> arguments;
    const wchar_t* problem;
  } cases[] = {
      {{L"--bogus"}, L"vantrel-query: unknown argument \"--bogus\" (vantrel-query.exe --help lists the flags)"},
      {{L"--stats", L"report.json"},
       L"vantrel-query: unknown argument \"report.json\" (vantrel-query.exe --help lists the flags)"},
      {{L"--REPEAT", L"2"}, L"vantrel-query: unknown argument \"--REPEAT\" (vantrel-query.exe --help lists the flags)"},
      {{L"--repeat"}, L"vantrel-query: --repeat needs a value: --repeat N"},
      {{L"--html"}, L"vantrel-query: --html needs a value: --html FILE"},
      {{L"--save-each"}, L"vantrel-query: --save-each needs a value: --save-each DIR"},
      {{L"--html", L""}, L"vantrel-query: --html needs a file name, not an empty text"},
      {{L"--save-each", L""}, L"vantrel-query: --save-each needs a folder name, not an empty text"},
  };
  for (const auto& c : cases) {
    Parsed parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.verdict, ArgumentsVerdict::kBad) << Narrow(c.problem);
    EXPECT_EQ(parsed.problem, c.problem);
  }
}

TEST(QueryArguments, HelpWhereverItStandsAsAnArgument) {
  const std::vector<std::wstring> cases[] = {
      {L"/?"}, {L"-h"}, {L"--help"}, {L"--stats", L"/?"}, {L"--repeat", L"2", L"--help"},
  };
  for (const auto& arguments : cases) EXPECT_EQ(Parse(arguments).verdict, ArgumentsVerdict::kHelp);
  // As the value of a flag it is that value.
  Parsed page = Parse({L"--html", L"-h"});
  EXPECT_EQ(page.verdict, ArgumentsVerdict::kRun);
  EXPECT_EQ(page.options.htmlPath, L"-h");
}

TEST(QueryArguments, HelpNamesEveryFlagAndExitStatus) {
  const std::wstring help = QueryHelpText();
  EXPECT_NE(help.find(L"usage: vantrel-query.exe [--repeat N] [--save-each DIR] [--stats] [--html FILE]\n"),
            std::wstring::npos);
  EXPECT_NE(help.find(L" [--redact]\n"), std::wstring::npos);
  for (const wchar_t* entry :
       {L"\n  --repeat N       call", L"\n  --save-each DIR  also", L"\n  --stats          after",
        L"\n  --html FILE      also", L"\n  --redact         replace", L"\n  /?, -h, --help   print"}) {
    EXPECT_NE(help.find(entry), std::wstring::npos) << Narrow(entry);
  }
  for (const wchar_t* status : {L"\n  0  success\n", L"\n  1  bad arguments\n", L"\n  2  the DLL cannot be loaded\n",
                                L"\n  3  the DLL has no detect_query\n", L"\n  4  a report file cannot be written"}) {
    EXPECT_NE(help.find(status), std::wstring::npos) << Narrow(status);
  }
  // --redact names every kind of data it replaces.
  const size_t redact = help.find(L"\n  --redact ");
  const std::wstring redactText = help.substr(redact, help.find(L"\n  /?", redact) - redact);
  for (const wchar_t* kind : {L"computer name", L"user name", L"network\n", L"hardware (MAC) addresses"}) {
    EXPECT_NE(redactText.find(kind), std::wstring::npos) << Narrow(kind);
  }
  // Lines fit a console of 80 columns without wrapping.
  size_t start = 0;
  for (size_t end; (end = help.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << Narrow(help.substr(start, end - start));
  }
}

TEST(LibraryPathBeside, OnlyBesideTheProgramNeverByBareName) {
  const struct {
    const wchar_t* program;
    const wchar_t* library;  // nullptr: no folder, nothing to load
  } cases[] = {
      {L"C:\\tools\\vantrel-query.exe", L"C:\\tools\\Vantrel.dll"},
      {L"\\\\server\\share\\q.exe", L"\\\\server\\share\\Vantrel.dll"},
      {L"C:\\q.exe", L"C:\\Vantrel.dll"},
      {L"Z:/work/q.exe", L"Z:/work/Vantrel.dll"},
      {L"", nullptr},
      {L"vantrel-query.exe", nullptr},
  };
  for (const auto& c : cases) {
    std::wstring library = L"unchanged";
    const bool found = LibraryPathBeside(c.program, &library);
    EXPECT_EQ(found, c.library != nullptr) << Narrow(c.program);
    EXPECT_EQ(library, c.library != nullptr ? c.library : L"unchanged") << Narrow(c.program);
  }
}

}  // namespace
