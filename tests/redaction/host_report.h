// Reports as vantrel-query holds them, for the tests of --redact: printed by
// the library's own printer in the ANSI code page (or UTF-8), turned into
// UTF-16 as detect_query returns them and into UTF-8 as the host does, so
// the rewriting sees exactly what it sees in the host, escapes included.
// Every report also carries the report's own vocabulary (sizes, a format,
// an adapter's type and status, families, a class and its GUID, a version
// name, a processor vendor, and "Unknown" for an audio device's name the
// library could not read), which no redaction may change.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "report_redaction.h"

struct Machine {
  std::wstring computer = L"VM-QA7";
  std::wstring user = L"maria";
  bool withSystem = true;  // false: the report has no "system" section
  std::vector<std::wstring> texts;  // process names, before "system"
  std::vector<std::pair<const char*, std::string>> ip;  // family, addr of one adapter
  std::vector<std::wstring> laterTexts;  // device names, after "net"
};

// The report as the host holds it, printed in the ANSI code page or in UTF-8.
std::string HostText(const Machine& m, bool utf8 = false);

// The same machine with its names as their placeholders.
Machine Redacted(Machine m);

// A report through `run`; a text not read as a report fails the test.
std::string RedactInRun(const std::string& text, RedactionRun* run);

// A report through a run of its own that knows nothing of Windows; `run`
// (may be null) is that run.
std::string RedactAlone(const std::string& text, RedactionRun* run);
