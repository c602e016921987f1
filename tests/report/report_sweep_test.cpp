// Whole calls of the entry point over random machines (random_machine.h),
// one case number after another: each call returns a terminated report
// inside the result buffer, that is whole JSON (or, with the printer out of
// memory, empty), whose process list holds the machine's processes other
// than the idle and system ones, named as the snapshot names them cut at a
// character boundary (a report too long for the buffer keeps some of them,
// in snapshot order, and the log says how many went); that holds every
// section whose collector succeeded, since a shorter form of it would have
// fitted; and each call gives back everything it took.
//
// VANTREL_SWEEP_FIRST and VANTREL_SWEEP_CASES choose the case numbers (the
// fixed set by default); with VANTREL_SWEEP_OUT set, each report (as UTF-8)
// and its log block go into that folder as case-N.json and case-N.log, for
// tests/library/report_sweep.py to read with its own parser, schema and
// log grammar. VANTREL_SWEEP_TELL names each case and its machine on
// standard error before its call.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "cJSON.h"
#include "fake_process_platform.h"
#include "fake_query_platform.h"
#include "fault_injection.h"
#include "process/process_section.h"
#include "random_machine.h"
#include "report/report_collectors.h"
#include "report_text.h"

namespace {

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* text = getenv(name);
  return text != nullptr && *text != '\0' ? strtoull(text, nullptr, 10) : fallback;
}

// The bytes of the character at text[i] in the active code page, read on
// the platform's own tables: 0 for a byte that starts no whole character.
size_t CharacterBytes(const std::string& text, size_t i) {
  unsigned char byte = static_cast<unsigned char>(text[i]);
  size_t width = 1;
  if (GetACP() == CP_UTF8) {
    if (byte < 0x80) return 1;
    width = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
  } else if (IsDBCSLeadByte(byte)) {
    width = 2;
  } else {
    return 1;
  }
  if (width == 0 || i + width > text.size()) return 0;
  wchar_t units[4];
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data() + i, static_cast<int>(width), units, 4) > 0
             ? width
             : 0;
}

// The longest start of `text` within `room` bytes that ends at a character
// boundary; a byte that starts no whole character counts as one.
std::string FitText(const std::string& text, size_t room) {
  size_t i = 0;
  while (i < text.size()) {
    size_t width = CharacterBytes(text, i);
    if (i + (width ? width : 1) > room) break;
    i += width ? width : 1;
  }
  return text.substr(0, i);
}

// The text without the bytes that start no whole character, as the report
// shows it.
std::string ShownText(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size();) {
    size_t width = CharacterBytes(text, i);
    if (width != 0) shown.append(text, i, width);
    i += width ? width : 1;
  }
  return shown;
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  for (unsigned char c : bytes) {
    char b[4];
    snprintf(b, sizeof b, "%02x", c);
    hex += b;
  }
  return hex;
}

bool Failing(const std::vector<ScheduledFailure>& failures, const std::vector<std::string>& operations) {
  for (const ScheduledFailure& f : failures)
    for (const std::string& op : operations)
      if (f.operation == op) return true;
  return false;
}

// The figures of "[WARNING] report too long, L of N processes left out":
// false when the log has no such line.
bool ProcessesLeftOut(const std::string& log, unsigned* leftOut, unsigned* total) {
  size_t at = log.find("[WARNING] report too long, ");
  for (; at != std::string::npos; at = log.find("[WARNING] report too long, ", at + 1)) {
    char noun[16] = {};
    if (sscanf(log.c_str() + at, "[WARNING] report too long, %u of %u %15s left out", leftOut, total, noun) == 3 &&
        std::string(noun) == "processes")
      return true;
  }
  return false;
}

// The process list: the snapshot's processes without the idle (0) and
// system (4) ones, in order, named by the snapshot's 259 bytes cut at a
// character boundary to the record's 127; all of them unless the snapshot or
// the list's memory failed, which ends the list early, or the report was too
// long for them, which the log says ("L of N processes left out": N the
// processes listed, L those left out; the rest stay in snapshot order). The
// section is left out only where a failure was scheduled, where the machine
// has no other processes (the collector fails on an empty list) or where the
// log says the report was too long for it.
std::string CheckProcessList(const cJSON* report, const std::vector<ScheduledFailure>& failures,
                             const std::string& log) {
  std::vector<std::string> expected;
  for (const FakeProcess& p : FakeProcesses().processes)
    if (p.processId != 0 && p.processId != 4) expected.push_back(ShownText(FitText(p.exeName.substr(0, 259), 127)));
  const cJSON* process = cJSON_GetObjectItem(report, "process");
  if (process == nullptr) {
    if (!failures.empty() || expected.empty() || log.find("report too long, \"process\" left out") != std::string::npos)
      return "";
    return "no process section, though no failure was scheduled, the machine has processes and none was left out for "
           "length";
  }
  const cJSON* list = cJSON_GetObjectItem(process, "process");
  const cJSON* info = cJSON_GetObjectItem(list, "info");
  if (!cJSON_IsArray(info)) return "process list is no array";
  int n = cJSON_GetArraySize(info);
  const cJSON* count = cJSON_GetObjectItem(list, "count");
  if (count != nullptr && cJSON_GetNumberValue(count) != n)
    return "\"count\" " + std::to_string(cJSON_GetNumberValue(count)) + " for a list of " + std::to_string(n);
  unsigned leftOut = 0, total = 0;
  const bool shortened = ProcessesLeftOut(log, &leftOut, &total);
  if (shortened && total - leftOut != static_cast<unsigned>(n))
    return "the log leaves out " + std::to_string(leftOut) + " of " + std::to_string(total) +
           " processes, the list has " + std::to_string(n);
  const size_t listed = shortened ? total : static_cast<size_t>(n);
  if (listed > expected.size())
    return "process list of " + std::to_string(listed) + " entries, the machine has " +
           std::to_string(expected.size()) + " besides idle and system";
  bool mayEndEarly = Failing(failures, {"Process32Next", "HeapAlloc", "HeapReAlloc"});
  if (!mayEndEarly && listed != expected.size())
    return "process list of " + std::to_string(listed) + " entries, expected " + std::to_string(expected.size());
  // What stays keeps snapshot order: the list is a subsequence of the snapshot's.
  size_t next = 0;
  for (int i = 0; i < n; ++i) {
    const char* utf8 = cJSON_GetStringValue(cJSON_GetObjectItem(cJSON_GetArrayItem(info, i), "name"));
    if (utf8 == nullptr) return "process " + std::to_string(i) + " has no name";
    // Compared as UTF-16: a code page may have two byte forms of one character.
    const std::wstring name = FromUtf8(utf8);
    if (!shortened) {
      if (name != FromAnsi(expected[i]))
        return "process " + std::to_string(i) + " named " + Hex(ToAnsi(name)) + ", expected " + Hex(expected[i]);
      continue;
    }
    while (next < listed && FromAnsi(expected[next]) != name) ++next;
    if (next == listed)
      return "process " + std::to_string(i) + " named " + Hex(ToAnsi(name)) + " out of snapshot order";
    ++next;
  }
  return "";
}

// Every section whose collector succeeded (its stage line says so) is in the
// report: a report too long for the buffer shortens its lists, and leaves a
// section out only when even its shortest form does not fit. On these
// machines that never happens, unless the printer's or the fitting's memory
// ran out, which leaves only whole sections to go.
std::string CheckSections(const cJSON* report, const std::vector<ScheduledFailure>& failures, const std::string& log) {
  static const char* const kStages[][2] = {{"media", "GetMediaDeviceInfo cost : "},
                                           {"process", "GetProcessInfo cost : "},
                                           {"coreDevice", "GetCoreDeviceInfo cost : "},
                                           {"system", "GetOSSystemInfo cost : "},
                                           {"net", "GetNetInfo cost : "},
                                           {"devices", "GetAllDeviceInfo cost : "}};
  const bool memoryFailed = Failing(failures, {"query_platform::realloc", "query_platform::malloc"});
  for (const auto& stage : kStages) {
    bool succeeded = log.find(std::string("\n") + stage[1]) != std::string::npos;
    bool leftOut = log.find(std::string("report too long, \"") + stage[0] + "\" left out") != std::string::npos;
    if (leftOut && !memoryFailed)
      return std::string("\"") + stage[0] + "\" left out for length, though a shorter report would have kept it";
    if (succeeded && !leftOut && !cJSON_HasObjectItem(report, stage[0]))
      return std::string("\"") + stage[0] + "\" missing, though its collector succeeded";
  }
  return "";
}

// A byte size as the report writes it ("12.50 MB"), in bytes: the text
// grows with the size, so a larger text is a larger size.
double ByteSize(const char* text) {
  double value = 0;
  char unit[4] = {};
  if (text == nullptr || sscanf(text, "%lf %3s", &value, unit) != 2) return -1;
  const std::string u = unit;
  return value * (u == "GB" ? 1073741824.0 : u == "MB" ? 1048576.0 : u == "KB" ? 1024.0 : 1.0);
}

// A shortened process list keeps the heaviest processes: each kept one is
// at least as heavy as each left out, by CPU usage, then working set (as
// "mem" shows it), against the whole list the section reports on its own on
// the same machine. Only for calls without failures, whose sections do the
// same work on their own.
std::string CheckHeaviest(const cJSON* report, uint64_t caseNumber) {
  const cJSON* info =
      cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(report, "process"), "process"), "info");
  LayOutRandomMachine(caseNumber);
  cJSON* section = cJSON_CreateObject();
  GetProcessInfo(section);
  const cJSON* whole = cJSON_GetObjectItem(cJSON_GetObjectItem(section, "process"), "info");
  auto same = [](const cJSON* reported, const cJSON* entry) {
    for (const char* key : {"name", "mem", "vmem"}) {
      const char* a = cJSON_GetStringValue(cJSON_GetObjectItem(reported, key));
      const char* b = cJSON_GetStringValue(cJSON_GetObjectItem(entry, key));
      if (a == nullptr || b == nullptr || FromUtf8(a) != FromAnsi(ShownText(b))) return false;
    }
    return cJSON_GetNumberValue(cJSON_GetObjectItem(reported, "cpu_usage")) ==
           cJSON_GetNumberValue(cJSON_GetObjectItem(entry, "cpu_usage"));
  };
  // The kept processes stand in snapshot order: the earliest match of each.
  std::vector<bool> kept(static_cast<size_t>(cJSON_GetArraySize(whole)), false);
  const cJSON* next = whole != nullptr ? whole->child : nullptr;
  size_t at = 0;
  std::string broken;
  for (const cJSON* item = info != nullptr ? info->child : nullptr; item != nullptr && broken.empty();
       item = item->next) {
    while (next != nullptr && !same(item, next)) next = next->next, ++at;
    if (next == nullptr) broken = "a kept process the section on its own does not list";
    else kept[at] = true, next = next->next, ++at;
  }
  double lightestCpu = 1e300, lightestMem = 1e300;  // of the kept processes, at the lightest CPU usage
  double heaviestCpu = -1e300, heaviestMem = -1e300;  // of those left out
  at = 0;
  for (const cJSON* entry = whole != nullptr ? whole->child : nullptr; entry != nullptr; entry = entry->next, ++at) {
    double cpu = cJSON_GetNumberValue(cJSON_GetObjectItem(entry, "cpu_usage"));
    double mem = ByteSize(cJSON_GetStringValue(cJSON_GetObjectItem(entry, "mem")));
    if (kept[at] && (cpu < lightestCpu || (cpu == lightestCpu && mem < lightestMem)))
      lightestCpu = cpu, lightestMem = mem;
    if (!kept[at] && (cpu > heaviestCpu || (cpu == heaviestCpu && mem > heaviestMem)))
      heaviestCpu = cpu, heaviestMem = mem;
  }
  if (broken.empty() && (heaviestCpu > lightestCpu || (heaviestCpu == lightestCpu && heaviestMem > lightestMem)))
    broken = "a process left out (CPU usage " + std::to_string(heaviestCpu) + ", " + std::to_string(heaviestMem) +
             " bytes) is heavier than one kept (" + std::to_string(lightestCpu) + ", " + std::to_string(lightestMem) +
             ")";
  cJSON_Delete(section);
  return broken;
}

// Calls whose process list was shortened and checked for its heaviest processes.
int ShortenedProcessLists = 0;

// The first rule the call broke, or "".
std::string CheckCall(const wchar_t* report, const std::vector<ScheduledFailure>& failures, const std::string& log,
                      uint64_t caseNumber) {
  if (report != ResultBuffer) return "the call did not return the result buffer";
  size_t length = wcsnlen(ResultBuffer, kResultBufferUnits);
  if (length >= static_cast<size_t>(kResultBufferUnits)) return "no terminator inside the result buffer";
  std::string outstanding = fakes::OutstandingSummary();
  if (!outstanding.empty()) return "left outstanding: " + outstanding;
  if (length == 0) {
    return Failing(failures, {"query_platform::realloc"}) ? "" : "empty report without the printer out of memory";
  }
  // cJSON reads bytes: a trail byte 0x5C of the code page would be an escape to it.
  cJSON* root = cJSON_Parse(ToUtf8(report).c_str());
  if (root == nullptr) return "the report is not JSON";
  std::string broken = cJSON_IsObject(root) ? CheckProcessList(root, failures, log) : "the report is no object";
  if (broken.empty()) broken = CheckSections(root, failures, log);
  unsigned leftOut = 0, total = 0;
  if (broken.empty() && failures.empty() && ProcessesLeftOut(log, &leftOut, &total)) {
    ++ShortenedProcessLists;
    broken = CheckHeaviest(root, caseNumber);
  }
  cJSON_Delete(root);
  return broken;
}

TEST(ReportSweep, ProcessSectionMissingOnlyWhereAFailureWasScheduled) {
  LayOutRandomMachine(0);
  FakeProcesses().processes.resize(1);
  FakeProcesses().processes[0].processId = 1200;
  FakeProcesses().processes[0].exeName = "notepad.exe";
  cJSON* report = cJSON_CreateObject();
  EXPECT_NE(CheckProcessList(report, {}, ""), "");
  EXPECT_EQ(CheckProcessList(report, {{"HeapAlloc", 1}}, ""), "");
  EXPECT_EQ(CheckProcessList(report, {}, "[WARNING] report too long, \"process\" left out\r\n"), "");
  EXPECT_NE(CheckProcessList(report, {}, "[WARNING] report too long, \"devices\" left out\r\n"), "");
  FakeProcesses().processes.clear();
  EXPECT_EQ(CheckProcessList(report, {}, ""), "");
  cJSON_Delete(report);
}

TEST(ReportSweep, ShortenedListsAndLeftOutSectionsAreChecked) {
  LayOutRandomMachine(0);
  FakeProcesses().processes.clear();
  for (DWORD id : {0u, 4u, 100u, 104u, 108u})
    FakeProcesses().processes.push_back(MakeProcess(id, "p" + std::to_string(id) + ".exe"));
  auto check = [](const char* json, const std::string& log) {
    cJSON* report = cJSON_Parse(json);
    std::string rule = CheckProcessList(report, {}, log) + CheckSections(report, {}, log);
    cJSON_Delete(report);
    return rule;
  };
  const std::string shortened = "[WARNING] report too long, 1 of 3 processes left out\r\n";
  const char* kept = R"({"process": {"process": {"count": 2, "info": [{"name": "p100.exe"}, {"name": "p108.exe"}]}}})";
  EXPECT_EQ(check(kept, shortened), "");
  EXPECT_NE(check(kept, ""), "");  // shortened without saying so
  EXPECT_NE(check(R"({"process": {"process": {"count": 3, "info": [{"name": "p100.exe"}, {"name": "p108.exe"}]}}})",
                  shortened),
            "");  // "count" is not the list's length
  EXPECT_NE(check(R"({"process": {"process": {"count": 2, "info": [{"name": "p108.exe"}, {"name": "p100.exe"}]}}})",
                  shortened),
            "");  // out of snapshot order
  EXPECT_NE(check(kept, "[WARNING] report too long, 2 of 3 processes left out\r\n"), "");
  // A section that succeeded and went for length, or went without a word.
  EXPECT_NE(check(kept, shortened + "GetNetInfo cost : 0 ms\r\n[WARNING] report too long, \"net\" left out\r\n"), "");
  EXPECT_NE(check(kept, shortened + "GetNetInfo cost : 0 ms\r\n"), "");
}

void WriteCaseFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = fclose(f) == 0;
  if (!written || !closed) ADD_FAILURE() << path << (written ? " cannot be closed" : " cannot be written");
}

TEST(ReportSweep, EveryCaseGivesAWholeReportAndLeavesNothingBehind) {
  const uint64_t first = EnvNumber("VANTREL_SWEEP_FIRST", 0);
  const uint64_t cases = EnvNumber("VANTREL_SWEEP_CASES", 48);
  const char* out = getenv("VANTREL_SWEEP_OUT");
  const bool tell = getenv("VANTREL_SWEEP_TELL") != nullptr;
  const std::string logPath = ResetFakeQueryWithFreshLog("report-sweep.log");
  int broken = 0;
  for (uint64_t n = first; n < first + cases; ++n) {
    DeleteFileA(logPath.c_str());
    // Named before the call, so that a call that never returns names its case.
    if (tell) fprintf(stderr, "case %llu: %s\n", static_cast<unsigned long long>(n), DescribeRandomMachine(n).c_str());
    std::vector<ScheduledFailure> failures = LayOutRandomMachine(n, logPath);
    const wchar_t* report;
    {
      SCOPED_TRACE("case " + std::to_string(n));  // names the case in a fake's own complaints
      report = RunQuery(ReportCollectors());
    }
    std::string rule = CheckCall(report, failures, ReadFileBytes(logPath), n);
    if (!rule.empty()) {
      ++broken;
      ADD_FAILURE() << "case " << n << ": " << rule << "\n  machine: " << DescribeRandomMachine(n);
    }
    if (out != nullptr) {
      std::string base = std::string(out) + "\\case-" + std::to_string(n);
      WriteCaseFile(base + ".json", ToUtf8(report));
      WriteCaseFile(base + ".log", ReadFileBytes(logPath));
    }
  }
  DeleteFileA(logPath.c_str());
  printf("report sweep: cases %llu to %llu in code page %u, %d broken, %d shortened process lists checked\n",
         static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + cases - 1), GetACP(), broken,
         ShortenedProcessLists);
  // The sweep draws terminal servers: the fixed set holds some whose list was shortened.
  if (cases >= 48) {
    EXPECT_GT(ShortenedProcessLists, 0) << "no case shortened its process list";
  }
}

}  // namespace
