// The whole report over a machine whose names and texts sit at and beyond
// every buffer bound: each text stays inside its buffer, is terminated and
// cut at a character boundary, and the report stays whole. The program runs
// once in code page 1252, once in the double-byte code page 932 and once, as
// a copy with a manifest, in UTF-8 (65001).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "adapter_chain.h"
#include "cJSON.h"
#include "fake_devclass_platform.h"
#include "fake_host_platform.h"
#include "fake_media_platform.h"
#include "fake_net_platform.h"
#include "fake_process_platform.h"
#include "fault_injection.h"
#include "report/report_collectors.h"
#include "report_text.h"
#include "typical_machine.h"

namespace {

// A character of one ANSI byte, of two where the code page has them, of
// three in UTF-8.
wchar_t Letter() {
  UINT codePage = GetACP();
  return codePage == 932 ? L'\u30c6' : codePage == CP_UTF8 ? L'\u8868' : L'x';
}
int BytesPerLetter() { return static_cast<int>(ToAnsi(std::wstring(1, Letter())).size()); }
std::wstring Letters(size_t n) { return std::wstring(n, Letter()); }
std::string AnsiLetters(size_t n) { return ToAnsi(Letters(n)); }

// The string at a path of object keys and array indexes ("process/process/info/2/name").
std::wstring TextAt(const cJSON* item, const std::string& path) {
  size_t start = 0;
  while (item != nullptr && start <= path.size()) {
    size_t end = path.find('/', start);
    std::string step = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    item = isdigit(static_cast<unsigned char>(step[0])) ? cJSON_GetArrayItem(item, std::stoi(step))
                                                        : cJSON_GetObjectItem(item, step.c_str());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const char* text = cJSON_GetStringValue(item);
  return text ? FromAnsi(text) : L"<absent>";
}

// The second run says which code page it asked Wine for.
TEST(BadData, RunsInTheCodePageItWasStartedFor) {
  const char* expected = getenv("VANTREL_EXPECT_ACP");
  if (expected != nullptr) {
    EXPECT_EQ(GetACP(), static_cast<UINT>(atoi(expected)));
  }
}

TEST(BadData, TextsAtEveryBufferBoundStayInsideTheirBuffers) {
  LayOutTypicalMachine();
  const int b = BytesPerLetter();
  // Process names: the snapshot holds 259 bytes, the record 127.
  FakeProcesses().processes[2].exeName = AnsiLetters(259 / b);
  // Computer name beyond its 255 bytes, user name just inside them.
  FakeHost().computerName = AnsiLetters(300);
  FakeHost().userName = AnsiLetters(254 / b);
  FakeHost().systemDirectory = "C:\\" + AnsiLetters(300);
  // An endpoint name beyond the 259 units of its buffer.
  FakeMedia().render[0].friendlyName = Letters(300);
  // Device names: 999 bytes fit the 1000-byte buffer, longer ones do not.
  FakeDevclass().classes[0].devices[0].friendlyName = AnsiLetters(999 / b);
  FakeDevclass().classes[1].devices[0] = FakeDevice{AnsiLetters(1200), std::string("short")};
  FakeDevclass().classes[1].description = AnsiLetters(999 / b);
  // An adapter description has no bound of its own.
  AdapterChain chain;
  IP_ADAPTER_ADDRESSES* adapter = chain.AddAdapter(Letters(5000).c_str());
  chain.AddIPv4(adapter, {10, 0, 0, 1});
  FakeNet().adapters = chain.First();

  cJSON* root = ParseReport(RunQuery(ReportCollectors()));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(TextAt(root, "process/process/info/0/name"), Letters(127 / b));
  EXPECT_EQ(TextAt(root, "system/name/computerName"), L"");
  EXPECT_EQ(TextAt(root, "system/name/userName"), Letters(254 / b));
  EXPECT_EQ(TextAt(root, "system/dir/sysDir"), L"");
  // Whole in UTF-8; cut at 260 bytes where a character takes one or two.
  EXPECT_EQ(TextAt(root, "media/audio/playout/list/0/name"), Letters(GetACP() == CP_UTF8 ? 259 : 259 / b));
  EXPECT_EQ(TextAt(root, "media/displayCard/info/0/name"), Letters(999 / b));
  EXPECT_EQ(TextAt(root, "devices/0/list/0"), Letters(999 / b));
  EXPECT_EQ(TextAt(root, "devices/1/list/0"), L"short");
  EXPECT_EQ(TextAt(root, "devices/1/desc"), Letters(999 / b));
  EXPECT_EQ(TextAt(root, "net/networkCard/list/0/name"), Letters(5000));
  cJSON_Delete(root);
  EXPECT_EQ(fakes::OutstandingSummary(), "");
}

}  // namespace
