// vantrel-query --redact on reports as the host holds them: each report is
// printed by the library's own printer in the ANSI code page, turned into
// UTF-16 as detect_query returns it and into UTF-8 as the host does, so the
// rewriting sees exactly what it sees in the host, escapes included. The
// expected output is the same report printed with the expected values: every
// byte outside the replaced strings must stay, and replaced strings must be
// escaped as the printer escapes them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "net_address.h"
#include "host_report.h"
#include "redaction_text.h"
#include "report_redaction.h"
#include "report_text.h"
#include "utf8_text.h"

namespace {

struct NameCase {
  const wchar_t* computer;
  const wchar_t* user;
  const wchar_t* text;
  const wchar_t* expected;
};

// Names alone, in device and path-like texts, at the start and end, in other
// case and next to punctuation; and where they must not be found.
const NameCase kNameCases[] = {
    {L"VM-QA7", L"maria", L"maria", L"[user]"},
    {L"VM-QA7", L"maria", L"MARIA", L"[user]"},
    {L"VM-QA7", L"maria", L"Headphones (Maria's earbuds)", L"Headphones ([user]'s earbuds)"},
    {L"VM-QA7", L"maria", L"C:\\Users\\maria\\Desktop\\notes.txt", L"C:\\Users\\[user]\\Desktop\\notes.txt"},
    {L"VM-QA7", L"maria", L"maria-laptop speakers", L"[user]-laptop speakers"},
    {L"VM-QA7", L"maria", L"Speakers of MaRiA", L"Speakers of [user]"},
    {L"VM-QA7", L"maria", L"maria,maria.(maria)", L"[user],[user].([user])"},
    {L"VM-QA7", L"maria", L"mariachi.exe Annamaria maria2", L"mariachi.exe Annamaria maria2"},
    {L"VM-QA7", L"maria", L"\\\\VM-QA7\\share", L"\\\\[computer]\\share"},
    {L"VM-QA7", L"maria", L"vm-qa7.local", L"[computer].local"},
    {L"VM-QA7", L"maria", L"VM-QA7\\maria", L"[computer]\\[user]"},
    {L"VM-QA7", L"maria", L"VM-QA7X", L"VM-QA7X"},
    // The user name inside the computer name leaves the computer name whole.
    {L"MARIA-PC", L"maria", L"Maria-PC\\maria", L"[computer]\\[user]"},
    // Short and common names: only the whole text or a whole path component.
    {L"VM-QA7", L"a", L"audiodg.exe", L"audiodg.exe"},
    {L"VM-QA7", L"a", L"Speakers (a)", L"Speakers (a)"},
    {L"VM-QA7", L"a", L"a", L"[user]"},
    {L"VM-QA7", L"a", L"C:\\Users\\a\\AppData", L"C:\\Users\\[user]\\AppData"},
    {L"VM-QA7", L"admin", L"Admin Tools", L"Admin Tools"},
    {L"VM-QA7", L"admin", L"C:\\Program Files\\Admin Tools\\admin.exe", L"C:\\Program Files\\Admin Tools\\admin.exe"},
    {L"VM-QA7", L"admin", L"C:\\Users\\Admin.CORP\\x", L"C:\\Users\\Admin.CORP\\x"},
    {L"VM-QA7", L"maria", L"C:\\Users\\maria.CORP\\x", L"C:\\Users\\[user].CORP\\x"},
    {L"VM-QA7", L"admin", L"administrator", L"administrator"},
    {L"VM-QA7", L"user", L"User Account Control", L"User Account Control"},
    {L"VM-QA7", L"user", L"C:\\Users\\USER", L"C:\\Users\\[user]"},
    {L"VM-QA7", L"root", L"USB Root Hub", L"USB Root Hub"},
    {L"PC", L"maria", L"PC Speaker", L"PC Speaker"},
    // Characters that JSON escapes, in the name and around it.
    {L"VM-QA7", L"q\"x\\y", L"Name q\"X\\y\there", L"Name [user]\there"},
    {L"VM-QA7", L"q\"x\\y", L"C:\\Users\\q\"x\\y\\Desktop", L"C:\\Users\\[user]\\Desktop"},
    {L"VM-QA7", L"maria", L"\"maria\"\x01\u00e9\\", L"\"[user]\"\x01\u00e9\\"},
    // Beyond the first plane: an emoji touching a name is no letter, an
    // ideograph of plane 2 is.
    {L"VM-QA7", L"maria", L"maria\U0001F600", L"[user]\U0001F600"},
    {L"VM-QA7", L"maria", L"Maria\U0001F3A7 headset", L"[user]\U0001F3A7 headset"},
    {L"VM-QA7", L"maria", L"\U0001F3A7maria", L"\U0001F3A7[user]"},
    {L"VM-QA7", L"maria", L"maria\U00020000", L"[user]\U00020000"},
    // Windows' upper-casing beyond ASCII.
    {L"VM-QA7", L"jos\u00e9", L"JOS\u00c9's phone", L"[user]'s phone"},
    // Nothing to find: the names are empty (they could not be read).
    {L"", L"", L"maria at VM-QA7", L"maria at VM-QA7"},
};

TEST(Redaction, NamesAsWordsOfOtherTexts) {
  for (bool utf8 : {false, true})
    for (const NameCase& c : kNameCases) {
      if (!utf8 && FromAnsi(ToAnsi(c.text)) != c.text) continue;  // the ANSI code page cannot carry it
      Machine m;
      m.computer = c.computer;
      m.user = c.user;
      m.texts = {c.text, L"Wine Adapter"};
      m.laterTexts = {c.text};
      Machine expected = Redacted(m);
      expected.texts[0] = c.expected;
      expected.laterTexts[0] = c.expected;
      RedactionRun counts;
      EXPECT_EQ(RedactAlone(HostText(m, utf8), &counts), HostText(expected, utf8))
          << ToUtf8(c.text) << " / user " << ToUtf8(c.user) << (utf8 ? " in UTF-8" : "");
      EXPECT_EQ(counts.computerName, *c.computer != L'\0');
      EXPECT_EQ(counts.userName, *c.user != L'\0');
    }
}

TEST(Redaction, ReportWithNothingToReplaceStaysByteForByte) {
  Machine m;
  m.computer = L"";
  m.user = L"";
  m.texts = {L"tab\there \"quoted\" back\\slash \u00e9t\u00e9 \x01", L"C:\\Users\\maria"};
  m.ip = {{"AF_INET6", "0:0:0:0:0:0:0:1"}, {"AF_INET", "127.0.0.1"}, {"AF_INET", "0.0.0.0"}};
  const std::string text = HostText(m);
  RedactionRun counts;
  EXPECT_EQ(RedactAlone(text, &counts), text);
  EXPECT_EQ(counts.addressesReplaced.size(), 0u);
  EXPECT_EQ(RedactionLine(counts),
            L"vantrel-query: redacted 0 addresses; not learned: the computer name (the report has none), "
            L"the user name (the report has none)\n");
}

struct IllFormedCase {
  const char* bytes;  // in place of "@@" in "maria @@"
  bool wellFormed;
};

// Bytes that are no well-formed UTF-8 read as U+FFFD, as the platform's
// conversion reads them: an overlong form hides no name, an encoded
// surrogate or a sequence above U+10FFFF makes no surrogate pair.
const IllFormedCase kIllFormedCases[] = {
    {"\xED\xA0\x80", false},
    {"\xF4\x90\x80\x80", false},
    {"\xE0\x81\xA1", false},
    {"\xC3\xA9", true},
};

// The bytes as the rewriting writes them back.
std::string AsRewritten(const char* bytes) { return Utf8FromWide(WideFromUtf8(bytes, strlen(bytes))); }

std::string WithBytes(std::string text, const char* bytes) {
  const size_t at = text.find("@@");
  return at == std::string::npos ? text : text.replace(at, 2, bytes);
}

TEST(Redaction, IllFormedUtf8InAText) {
  for (const IllFormedCase& c : kIllFormedCases) {
    Machine m;
    m.texts = {L"maria @@"};
    Machine expected = Redacted(m);
    expected.texts = {L"[user] @@"};
    const std::string rewritten = AsRewritten(c.bytes);
    EXPECT_EQ(RedactAlone(WithBytes(HostText(m), c.bytes), nullptr), WithBytes(HostText(expected), rewritten.c_str()))
        << "case " << (&c - kIllFormedCases);
    if (c.wellFormed) {
      EXPECT_EQ(rewritten, c.bytes);
    } else {
      ASSERT_FALSE(rewritten.empty());
      for (size_t k = 0; k < rewritten.size(); k += 3) EXPECT_EQ(rewritten.substr(k, 3), "\xEF\xBF\xBD");
    }
  }
  // "maria" with its last letter overlong (C1 A1) is no name.
  Machine m;
  m.computer = L"";
  m.texts = {L"mari@@ at home"};
  const std::string text = WithBytes(HostText(m), "\xC1\xA1");
  EXPECT_EQ(RedactAlone(text, nullptr), WithBytes(HostText(Redacted(m)), "\xC1\xA1"));
}

struct AddressCase {
  const char* family;
  const char* addr;
  const char* expected;  // the placeholder; the address itself when it stays
};

// Every range; a placeholder never equals an address of the report (fe80::1
// would be its own first placeholder, so it gets the second). Public
// addresses are documentation addresses, except 172.32.0.5 and 100.128.0.1:
// the first addresses past 172.16.0.0/12 and 100.64.0.0/10, which only an
// address outside the documentation ranges can show.
const AddressCase kAddressCases[] = {
    {"AF_INET", "127.0.0.1", "127.0.0.1"},
    {"AF_INET", "127.5.6.7", "127.5.6.7"},
    {"AF_INET", "0.0.0.0", "0.0.0.0"},
    {"AF_INET", "169.254.10.20", "169.254.0.1"},
    {"AF_INET", "10.1.2.3", "10.0.0.1"},
    {"AF_INET", "172.20.0.5", "10.0.0.1"},
    {"AF_INET", "172.32.0.5", "192.0.2.1"},
    {"AF_INET", "192.168.1.10", "10.0.0.1"},
    {"AF_INET", "100.100.1.1", "100.64.0.1"},
    {"AF_INET", "100.128.0.1", "192.0.2.1"},
    {"AF_INET", "203.0.113.9", "192.0.2.1"},
    {"AF_INET", "192.0.2.1", "192.0.2.2"},
    {"AF_INET6", "0:0:0:0:0:0:0:1", "0:0:0:0:0:0:0:1"},
    {"AF_INET6", "0:0:0:0:0:0:0:0", "0:0:0:0:0:0:0:0"},
    {"AF_INET6", "fe80:0:0:0:0:0:0:1", "fe80:0:0:0:0:0:0:2"},
    {"AF_INET6", "fe80:0:0:0:9c1a:42b3:5d6e:7f81", "fe80:0:0:0:0:0:0:1"},
    {"AF_INET6", "fec0:0:0:1:0:0:0:9", "fec0:0:0:0:0:0:0:1"},
    {"AF_INET6", "fd12:3456:789a:1:0:0:0:1", "fd00:0:0:0:0:0:0:1"},
    {"AF_INET6", "fc00:1:2:3:4:5:6:7", "fd00:0:0:0:0:0:0:1"},
    {"AF_INET6", "2001:db8:4001:82a:0:0:0:200e", "2001:db8:0:0:0:0:0:1"},
    {"AF_INET6", "3fff:0:0:1:0:0:0:200e", "2001:db8:0:0:0:0:0:1"},
    {"AF_INET6", "ff02:0:0:0:0:0:0:fb", "ff02:0:0:0:0:0:0:1"},
    {"AF_INET6", "ff15:0:0:0:0:0:0:9", "ff15:0:0:0:0:0:0:1"},
};

TEST(Redaction, AddressesOfEveryRange) {
  for (const AddressCase& c : kAddressCases) {
    Machine m;
    m.ip = {{c.family, c.addr}};
    Machine expected = Redacted(m);
    expected.ip[0].second = c.expected;
    RedactionRun counts;
    EXPECT_EQ(RedactAlone(HostText(m), &counts), HostText(expected)) << c.addr;
    EXPECT_EQ(counts.addressesReplaced.size(), std::string(c.addr) == c.expected ? 0 : 1) << c.addr;
  }
}

struct HardwareCase {
  const char* addr;
  unsigned char mac[6];
  const char* expected;
};

// Interface identifiers formed from a hardware address: the ff:fe form stays
// visible, no octet of the hardware address does.
const HardwareCase kHardwareCases[] = {
    {"fe80:0:0:0:1c2b:3dff:fe4e:5f60", {0x1e, 0x2b, 0x3d, 0x4e, 0x5f, 0x60}, "fe80:0:0:0:0:ff:fe00:1"},
    {"2001:db8:aa:bb:a8bb:ccff:fedd:eeff", {0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}, "2001:db8:0:0:0:ff:fe00:1"},
    {"fd00:1:2:3:5054:ff:fe12:3456", {0x52, 0x54, 0x00, 0x12, 0x34, 0x56}, "fd00:0:0:0:0:ff:fe00:1"},
};

TEST(Redaction, HardwareAddressInsideAnIPv6Identifier) {
  for (const HardwareCase& c : kHardwareCases) {
    Machine m;
    m.ip = {{"AF_INET6", c.addr}};
    Machine expected = Redacted(m);
    expected.ip[0].second = c.expected;
    const std::string redacted = RedactAlone(HostText(m), nullptr);
    EXPECT_EQ(redacted, HostText(expected)) << c.addr;
    NetAddress original, placeholder;
    std::wstring wideOriginal(c.addr, c.addr + strlen(c.addr)),
        wideExpected(c.expected, c.expected + strlen(c.expected));
    ASSERT_TRUE(ParseAddressText(wideOriginal.data(), wideOriginal.size(), &original));
    ASSERT_TRUE(ParseAddressText(wideExpected.data(), wideExpected.size(), &placeholder));
    unsigned char mac[6];
    ASSERT_TRUE(HardwareAddressOf(original, mac));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mac), 6), std::string(reinterpret_cast<const char*>(c.mac), 6));
    unsigned char stand[6];
    ASSERT_TRUE(HardwareAddressOf(placeholder, stand)) << "the ff:fe form is kept";
    for (unsigned char octet : c.mac) {
      if (octet == 0) continue;  // zeros are the placeholder's own
      for (unsigned char s : stand) EXPECT_NE(s, octet) << c.addr << " octet " << int(octet);
    }
    EXPECT_EQ(redacted.find(c.addr), std::string::npos);
  }
}

TEST(Redaction, SameAddressSamePlaceholderEverywhere) {
  Machine m;
  m.user = L"maria";
  m.texts = {L"gateway 192.168.1.10.", L"ID:fe80::1c2b:3dff:fe4e:5f60%11 and 192.168.1.100",
             L"NIC 1E-2B-3D-4E-5F-60 / 1e:2b:3d:4e:5f:60 / 1e:2b:3d:4e:5f:60:70"};
  m.ip = {{"AF_INET6", "fe80:0:0:0:1c2b:3dff:fe4e:5f60"},
          {"AF_INET", "192.168.1.10"},
          {"AF_INET6", "2001:db8:1:2:1c2b:3dff:fe4e:5f60"},
          {"AF_INET", "192.168.1.11"},
          {"AF_INET", "192.168.1.10"}};
  m.laterTexts = {L"maria@192.168.1.11"};
  Machine expected = Redacted(m);
  expected.texts = {L"gateway 10.0.0.1.", L"ID:fe80:0:0:0:0:ff:fe00:1%11 and 10.0.0.3",
                    L"NIC 02-00-00-00-00-01 / 02:00:00:00:00:01 / 1e:2b:3d:4e:5f:60:70"};
  expected.ip = {{"AF_INET6", "fe80:0:0:0:0:ff:fe00:1"},
                 {"AF_INET", "10.0.0.1"},
                 {"AF_INET6", "2001:db8:0:0:0:ff:fe00:1"},
                 {"AF_INET", "10.0.0.2"},
                 {"AF_INET", "10.0.0.1"}};
  expected.laterTexts = {L"[user]@10.0.0.2"};
  RedactionRun counts;
  EXPECT_EQ(RedactAlone(HostText(m), &counts), HostText(expected));
  EXPECT_EQ(counts.addressesReplaced.size(), 5u);
  EXPECT_EQ(counts.hardwareReplaced.size(), 1u);
  EXPECT_EQ(RedactionLine(counts),
            L"vantrel-query: redacted computer name, user name, 5 addresses, 1 hardware address\n");
}

// The second run says which code page it asked Wine for.
TEST(RedactionDoubleByte, RunsInTheCodePageItWasStartedFor) {
  const char* expected = getenv("VANTREL_EXPECT_ACP");
  if (expected == nullptr)
    GTEST_SKIP() << "runs where VANTREL_EXPECT_ACP names the code page (vantrel_redaction_tests_cp932)";
  EXPECT_EQ(GetACP(), static_cast<UINT>(atoi(expected)));
}

TEST(RedactionDoubleByte, UserNameOfDoubleByteCharacters) {
  if (GetACP() != 932) GTEST_SKIP() << "runs in code page 932 (vantrel_redaction_tests_cp932)";
  // U+8868 and U+30BD are 95 5C and 83 5C in code page 932: trail bytes that
  // are the backslash.
  const std::wstring name = L"\u8868\u793a\u30bd\u30d5\u30c8";
  ASSERT_EQ(ToAnsi(name), "\x95\x5c\x8e\xa6\x83\x5c\x83\x74\x83\x67");
  Machine m;
  m.computer = L"\u30b5\u30fc\u30d0\u30fc";
  m.user = name;
  m.texts = {L"\u30d8\u30c3\u30c9\u30db\u30f3 (" + name + L")", L"C:\\Users\\" + name + L"\\\u30c7\u30b9\u30af",
             name + L"\u306e\u30d8\u30c3\u30c9\u30db\u30f3"};
  const std::string text = HostText(m);
  // What the rewriting sees: the characters as UTF-8, no backslash from a trail byte.
  EXPECT_NE(text.find("\"userName\":\t\"" + ToUtf8(name.c_str()) + "\""), std::string::npos);
  Machine expected = Redacted(m);
  expected.texts = {L"\u30d8\u30c3\u30c9\u30db\u30f3 ([user])", L"C:\\Users\\[user]\\\u30c7\u30b9\u30af",
                    // At the start of a run of letters (a particle after it) it is found too.
                    L"[user]\u306e\u30d8\u30c3\u30c9\u30db\u30f3"};
  EXPECT_EQ(RedactAlone(text, nullptr), HostText(expected));
}

}  // namespace
