// The cost of vantrel-query --redact on reports of the largest size (close to
// 153,599 UTF-16 units): the report is a process list of that length in the
// printer's layout, with names, addresses and an adapter section. Three
// kinds: ASCII names with a few replacements, names outside ASCII (case
// folding through the system), and every name holding the user name and an
// address (every string rewritten). Prints one markdown table row per kind.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench_clock.h"
#include "query/result_buffer_size.h"
#include "report_redaction.h"

namespace {

const size_t kLargestReport = kResultBufferUnits - 1;  // UTF-16 units

size_t Utf16Units(const std::string& utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++units;
    if (c >= 0xF0) ++units;
  }
  return units;
}

const char kNet[] =
    "\t\"system\":\t{\n\t\t\"name\":\t{\n\t\t\t\"computerName\":\t\"DESKTOP-7QX2L\",\n\t\t\t\"userName\":"
    "\t\"maria\"\n\t\t}\n\t},\n"
    "\t\"net\":\t{\n\t\t\"networkCard\":\t{\n\t\t\t\"list\":\t[{\n\t\t\t\t\t\"name\":\t\"eth0\",\n\t\t\t\t\t\"IP\":\t{"
    "\n"
    "\t\t\t\t\t\t\"list\":\t[{\n\t\t\t\t\t\t\t\t\"family\":\t\"AF_INET6\",\n"
    "\t\t\t\t\t\t\t\t\"addr\":\t\"fe80:0:0:0:5054:3cff:fe4d:5e6f\"\n\t\t\t\t\t\t\t}, {\n"
    "\t\t\t\t\t\t\t\t\"family\":\t\"AF_INET\",\n\t\t\t\t\t\t\t\t\"addr\":\t\"192.168.1.10\"\n\t\t\t\t\t\t\t}],\n"
    "\t\t\t\t\t\t\"count\":\t2\n\t\t\t\t\t}\n\t\t\t\t}],\n\t\t\t\"count\":\t1\n\t\t}\n\t}\n}";

// A report of processes named by `name(i)`, as long as the largest report.
template <typename NameOf>
std::string LargestReport(NameOf name) {
  std::string head = "{\n\t\"process\":\t{\n\t\t\"process\":\t{\n\t\t\t\"count\":\t0,\n\t\t\t\"info\":\t[";
  std::string tail = "]\n\t\t},\n\t\t\"totalCpuUsage\":\t3,\n\t\t\"phyMemUsage\":\t41\n\t},\n" + std::string(kNet);
  std::string list;
  for (int i = 0;; ++i) {
    std::string entry = std::string(i ? ", " : "") + "{\n\t\t\t\t\t\"name\":\t\"" + name(i) +
                        "\",\n\t\t\t\t\t\"cpu_usage\":\t0,\n\t\t\t\t\t\"mem\":\t\"12.34 "
                        "MB\",\n\t\t\t\t\t\"vmem\":\t\"5.67 MB\"\n\t\t\t\t}";
    if (Utf16Units(head + list + entry + tail) > kLargestReport) break;
    list += entry;
  }
  return head + list + tail;
}

void Row(const char* kind, const std::string& report) {
  RedactionRun counts;
  std::string redacted;
  int rounds = 0;
  double start = Seconds(), elapsed = 0;
  do {
    counts = RedactionRun();  // each rewrite a run of its own, learning nothing from Windows
    RedactReport(report, &counts, &redacted);
    ++rounds;
    elapsed = Seconds() - start;
  } while (elapsed < 1.0);
  printf("| %s | %u | %u | %d, %d addresses | %d | %.3f |\n", kind, static_cast<unsigned>(Utf16Units(report)),
         static_cast<unsigned>(report.size()), counts.computerName + counts.userName,
         static_cast<int>(counts.addressesReplaced.size()), rounds, elapsed * 1000.0 / rounds);
}

}  // namespace

int main() {
  printf("| report | UTF-16 units | UTF-8 bytes | names, addresses replaced | rewrites timed | ms per rewrite |\n");
  printf("|---|---:|---:|---|---:|---:|\n");
  Row("ASCII process names, names and 2 addresses replaced",
      LargestReport([](int i) { return "svchost" + std::to_string(i) + ".exe"; }));
  Row("process names outside ASCII (\xe8\xa1\xa8\xe7\xa4\xba), case folded by the system",
      LargestReport([](int i) { return "\xe8\xa1\xa8\xe7\xa4\xba" + std::to_string(i) + ".exe"; }));
  Row("every process name holds the user name and an address: every one rewritten",
      LargestReport([](int i) { return "C:\\\\Users\\\\Maria\\\\t" + std::to_string(i) + " 192.168.1.10"; }));
  return 0;
}
