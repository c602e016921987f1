// --redact against what slipped through before, by class: hardware
// addresses in their other spellings, addresses written only in a text,
// names Windows knows and the report lacks, case spellings, overlapping
// names, names with letters attached, damaged names, the report's own
// vocabulary, length bounds, one number per hardware address, one set of
// placeholders per run. Each table row is one report through the host's
// rewriting, compared byte for byte with the report printed with the
// expected values.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cJSON.h"
#include "host_report.h"
#include "redaction_members.h"
#include "report_text.h"
#include "utf16_text.h"
#include "utf8_text.h"

namespace {

using Listed = std::vector<std::pair<const char*, std::string>>;

struct TextCase {
  const char* what;
  const wchar_t* computer;
  const wchar_t* user;
  Listed ip;  // the adapter's addresses
  std::vector<std::string> placeholders;  // what they become
  const wchar_t* text;
  const wchar_t* expected;
  const wchar_t* dnsDomain = nullptr;  // the DNS domain Windows gives
};

// Texts Windows and drivers write, which hold a short common name at the
// start of a longer word; none of them changes.
const wchar_t kWinTexts[] = L"C:\\windows\\system32\\winlogon.exe, Wine Adapter, winedevice.exe, WINS, wins.exe";

// The table keeps its own layout: a case to a row or two, as written.
// clang-format off
const TextCase kTextCases[] = {
    // A hardware address in every spelling, known from an EUI-64 address of the report.
    {"bare twelve hex digits", L"VM-QA7", L"maria", {{"AF_INET6", "fe80:0:0:0:5054:3cff:fe4d:5e6f"}},
     {"fe80:0:0:0:0:ff:fe00:1"}, L"enx52543c4d5e6f", L"enx020000000001"},
    {"dotted", L"VM-QA7", L"maria", {{"AF_INET6", "fe80:0:0:0:5054:3cff:fe4d:5e6f"}}, {"fe80:0:0:0:0:ff:fe00:1"},
     L"port 5254.3C4D.5E6F", L"port 0200.0000.0001"},
    {"eight octets", L"VM-QA7", L"maria", {{"AF_INET6", "fe80:0:0:0:5054:3cff:fe4d:5e6f"}}, {"fe80:0:0:0:0:ff:fe00:1"},
     L"EUI 52:54:3c:ff:fe:4d:5e:6f / 50-54-3c-ff-fe-4d-5e-6f", L"EUI 02:00:00:ff:fe:00:00:01 / 00-00-00-ff-fe-00-00-01"},
    {"identifier alone and under another prefix", L"VM-QA7", L"maria",
     {{"AF_INET6", "fe80:0:0:0:5054:3cff:fe4d:5e6f"}}, {"fe80:0:0:0:0:ff:fe00:1"},
     L"IID 5054:3cff:fe4d:5e6f, 2001:db8:9::5054:3cff:fe4d:5e6f, fe80::5054:3cff:fe4d:5e6f%4",
     L"IID 0:ff:fe00:1, 2001:db8:0:0:0:ff:fe00:1, fe80:0:0:0:0:ff:fe00:1%4"},
    // Addresses written only in a text, listed or not; documentation ones stay.
    {"unlisted, and no placeholder equal to it", L"VM-QA7", L"maria", {{"AF_INET", "10.0.0.5"}}, {"10.0.0.2"},
     L"gateway 10.0.0.1", L"gateway 10.0.0.3"},
    {"unlisted private and public", L"VM-QA7", L"maria", {}, {}, L"HP LaserJet (192.168.1.77), WSD 198.18.0.9",
     L"HP LaserJet (10.0.0.1), WSD 192.0.2.1"},
    {"a documentation address stays and is passed over", L"VM-QA7", L"maria", {{"AF_INET", "203.0.113.9"}},
     {"192.0.2.2"}, L"docs 192.0.2.1, 2001:db8::1", L"docs 192.0.2.1, 2001:db8::1"},
    {"the IPv4 of a listed ::ffff: address", L"VM-QA7", L"maria", {{"AF_INET6", "0:0:0:0:0:ffff:c0a8:105"}},
     {"2001:db8:0:0:0:0:0:1"}, L"192.168.1.5 and ::ffff:c0a8:105", L"10.0.0.1 and 2001:db8:0:0:0:0:0:1"},
    {"hex-embedded IPv4", L"VM-QA7", L"maria", {{"AF_INET", "192.168.1.5"}}, {"10.0.0.1"},
     L"64:ff9b::c0a8:105 fe80::5efe:c0a8:105 2002:c0a8:105::1",
     L"2001:db8:0:0:0:0:0:1 fe80:0:0:0:0:0:0:1 2001:db8:0:0:0:0:0:2"},
    {"the IPv4 inside a listed 6to4 address", L"VM-QA7", L"maria", {{"AF_INET6", "2002:c000:20a:0:0:0:0:1"}},
     {"2001:db8:0:0:0:0:0:1"}, L"relay 192.0.2.10", L"relay 192.0.2.1"},
    {"a port after it", L"VM-QA7", L"maria", {{"AF_INET", "192.168.1.5"}}, {"10.0.0.1"}, L"dns 192.168.1.5.53",
     L"dns 10.0.0.1.53"},
    {"dashes for dots", L"VM-QA7", L"maria", {{"AF_INET", "192.168.1.5"}}, {"10.0.0.1"},
     L"ip-192-168-1-5.ec2.internal", L"ip-10-0-0-1.ec2.internal"},
    {"ipv6-literal.net", L"VM-QA7", L"maria", {{"AF_INET6", "fe80:0:0:0:1c2b:3dff:fe4e:5f60"}},
     {"fe80:0:0:0:0:ff:fe00:1"}, L"\\\\fe80--1c2b-3dff-fe4e-5f60s4.ipv6-literal.net\\share",
     L"\\\\fe80-0-0-0-0-ff-fe00-1s4.ipv6-literal.net\\share"},
    {"a listed address's /64", L"VM-QA7", L"maria", {{"AF_INET6", "2001:db8:5:0:0:0:0:1"}},
     {"2001:db8:0:0:0:0:0:1"}, L"on 2001:db8:5::/64", L"on 2001:db8:0:0:0:0:0:2/64"},
    // Case spellings Windows takes for one account name.
    {"final sigma", L"VM-QA7", L"\u039d\u03b9\u03ba\u03bf\u03c2", {}, {},
     L"\u039d\u0399\u039a\u039f\u03a3 headset, C:\\Users\\\u039d\u0399\u039a\u039f\u03a3\\x, \u03bd\u03b9\u03ba\u03bf\u03c3",
     L"[user] headset, C:\\Users\\[user]\\x, [user]"},
    {"dotless i", L"VM-QA7", L"I\u015f\u0131k", {}, {}, L"ISIK mic, i\u015f\u0131k, I\u015eIK", L"ISIK mic, [user], [user]"},
    {"dotted capital I", L"VM-QA7", L"\u0130pek", {}, {}, L"ipek's phone", L"[user]'s phone"},
    {"sharp s", L"VM-QA7", L"Strau\u00df", {}, {}, L"STRAU\u1e9e Audio", L"[user] Audio"},
    // Overlapping names, and a name running into an address.
    {"overlapping names", L"MARIA-X", L"x-maria", {}, {}, L"maria-x-maria", L"[computer][user]"},
    {"a name running into an address", L"PC10", L"maria", {{"AF_INET", "10.0.0.5"}}, {"10.0.0.1"}, L"pc10.0.0.5",
     L"[computer]10.0.0.1"},
    // A distinctive name at the start of a longer word, and a no-break space.
    {"genitive", L"VM-QA7", L"Maria", {}, {}, L"Marias-h\u00f6rlur, Marias AirPods, Marian kuulokkeet",
     L"[user]s-h\u00f6rlur, [user]s AirPods, [user]n kuulokkeet"},
    {"Korean", L"VM-QA7", L"\uae40\ubbfc\uc218", {}, {}, L"\uae40\ubbfc\uc218\uc758 \ud5e4\ub4dc\ud3f0",
     L"[user]\uc758 \ud5e4\ub4dc\ud3f0"},
    {"Greek genitive", L"VM-QA7", L"\u03a3\u03bf\u03c6\u03af\u03b1", {}, {}, L"\u03a3\u03bf\u03c6\u03af\u03b1\u03c2",
     L"[user]\u03c2"},
    {"Han", L"VM-QA7", L"\u7530\u4e2d", {}, {}, L"\u7530\u4e2d\u306e\u30d8\u30c3\u30c9\u30db\u30f3, C:\\Users\\\u7530\u4e2d, \u5c71\u7530\u4e2d",
     L"[user]\u306e\u30d8\u30c3\u30c9\u30db\u30f3, C:\\Users\\[user], \u5c71\u7530\u4e2d"},
    {"Cyrillic", L"VM-QA7", L"\u0410\u043d\u044f", {}, {}, L"\u0410\u041d\u042f-\u041f\u041a, iPhone (\u0410\u043d\u044f), \u0410\u043d\u044f\u0442\u0430",
     L"[user]-\u041f\u041a, iPhone ([user]), \u0410\u043d\u044f\u0442\u0430"},
    {"no-break space", L"VM-QA7", L"Maria Lopez", {}, {}, L"Maria\u00a0Lopez AirPods", L"[user] AirPods"},
    // A name as a word, never the start of a longer one; a person's name
    // with a case ending: s of four letters or more, 's or s' of any.
    {"Win", L"VM-QA7", L"Win", {}, {}, kWinTexts, kWinTexts},
    {"Win as a word", L"VM-QA7", L"Win", {}, {}, L"C:\\Users\\Win\\AppData, Win's phone, WIN-PC",
     L"C:\\Users\\[user]\\AppData, [user]'s phone, [user]-PC"},
    {"Ada", L"VM-QA7", L"Ada", {}, {}, L"Wine Adapter, ADAPTER", L"Wine Adapter, ADAPTER"},
    {"Tim", L"VM-QA7", L"Tim", {}, {}, L"System Timer, Timers", L"System Timer, Timers"},
    {"Dev", L"VM-QA7", L"Dev", {}, {}, L"System devices, DevHome.exe, Devs", L"System devices, DevHome.exe, Devs"},
    {"Sam", L"VM-QA7", L"Sam", {}, {}, L"Samsung SSD 970 EVO Plus 1TB, Sam's iPhone",
     L"Samsung SSD 970 EVO Plus 1TB, [user]'s iPhone"},
    {"Gene", L"VM-QA7", L"Gene", {}, {}, L"Generic PnP Monitor, Genesys Logic USB2.0 Hub",
     L"Generic PnP Monitor, Genesys Logic USB2.0 Hub"},
    {"Stan", L"VM-QA7", L"Stan", {}, {}, L"Standard SATA AHCI Controller", L"Standard SATA AHCI Controller"},
    {"Cam", L"VM-QA7", L"Cam", {}, {}, L"Integrated Camera, CamHost.exe, Cams", L"Integrated Camera, CamHost.exe, Cams"},
    {"Per", L"VM-QA7", L"Per", {}, {}, L"Bluetooth Device (Personal Area Network), PerfWatson2.exe",
     L"Bluetooth Device (Personal Area Network), PerfWatson2.exe"},
    {"Aud", L"VM-QA7", L"Aud", {}, {}, L"High Definition Audio Device, audiodg.exe",
     L"High Definition Audio Device, audiodg.exe"},
    {"Len", L"VM-QA7", L"Len", {}, {}, L"LenovoVantageService.exe, Microsoft Lens",
     L"LenovoVantageService.exe, Microsoft Lens"},
    {"Office", L"VM-QA7", L"Office", {}, {}, L"OfficeClickToRun.exe, officesvcmgr.exe",
     L"OfficeClickToRun.exe, officesvcmgr.exe"},
    {"computer MEDIA", L"MEDIA", L"maria", {}, {}, L"MediaTek Wi-Fi 6 MT7921 Wireless LAN Card, MEDIAs",
     L"MediaTek Wi-Fi 6 MT7921 Wireless LAN Card, MEDIAs"},
    // A short name with the possessive apostrophe is a person's ("Jo's
    // iPhone"), and the name's apostrophe may be the typographic one.
    {"a short name's possessive", L"VM-QA7", L"Jo", {}, {}, L"Jo's iPhone, Jo\u2019s AirPods, Jo, Jon's, Jo'sx",
     L"[user]'s iPhone, [user]\u2019s AirPods, Jo, Jon's, Jo'sx"},
    {"Ed", L"VM-QA7", L"Ed", {}, {}, L"Ed's Pixel, Edge, MSEdge.exe, C:\\Users\\Ed\\x",
     L"[user]'s Pixel, Edge, MSEdge.exe, C:\\Users\\[user]\\x"},
    {"the name's apostrophe", L"VM-QA7", L"O'Brien", {}, {}, L"O\u2019Brien\u2019s iPhone, O'BRIEN",
     L"[user]\u2019s iPhone, [user]"},
    // Names that are words of the stock texts of a Windows machine: as the
    // whole text, a path component or with the possessive only.
    {"Office", L"VM-QA7", L"Office", {}, {}, L"Microsoft Office Document Image Writer, Office's laptop",
     L"Microsoft Office Document Image Writer, [user]'s laptop"},
    {"Media", L"VM-QA7", L"Media", {}, {}, L"Media Control Devices, C:\\Users\\Media\\x",
     L"Media Control Devices, C:\\Users\\[user]\\x"},
    {"computer MEDIA as a word", L"MEDIA", L"maria", {}, {}, L"Media Control Devices, \\\\MEDIA\\share",
     L"Media Control Devices, \\\\[computer]\\share"},
    {"Line", L"VM-QA7", L"Line", {}, {}, L"Line In (Realtek(R) Audio), Line 1 (Virtual Audio Cable), Line's iPhone",
     L"Line In (Realtek(R) Audio), Line 1 (Virtual Audio Cable), [user]'s iPhone"},
    {"Home", L"VM-QA7", L"Home", {}, {}, L"DevHome.exe, HomeGroup, Windows 10 Home, C:\\Users\\Home\\x, Home's PC",
     L"DevHome.exe, HomeGroup, Windows 10 Home, C:\\Users\\[user]\\x, [user]'s PC"},
    {"Dell", L"VM-QA7", L"Dell", {}, {}, L"Dell Wireless 1830 802.11ac, Dell Audio", L"Dell Wireless 1830 802.11ac, Dell Audio"},
    {"Lenovo", L"VM-QA7", L"Lenovo", {}, {}, L"Lenovo USB Ethernet, Lenovo EasyCamera",
     L"Lenovo USB Ethernet, Lenovo EasyCamera"},
    {"genitives", L"VM-QA7", L"Maria", {}, {}, L"Marias AirPods, Maria's iPhone, Maria\u2019s Pixel, Marias' tablet",
     L"[user]s AirPods, [user]'s iPhone, [user]\u2019s Pixel, [user]s' tablet"},
    // The DNS domain where it stands as a name's last labels; a public suffix is no domain.
    {"DNS domain", L"MARIA-PC", L"maria", {}, {},
     L"HP LaserJet M404 on printsrv.lopez.example, \\\\fs01.LOPEZ.example\\Scan-3F, maria@lopez.example.",
     L"HP LaserJet M404 on printsrv.[domain], \\\\fs01.[domain]\\Scan-3F, [user]@[domain].", L"lopez.example"},
    {"DNS domain as whole labels only", L"MARIA-PC", L"maria", {}, {},
     L"xlopez.example, lopez.examples, my-lopez.example, lopez.example-2",
     L"xlopez.example, lopez.examples, my-lopez.example, lopez.example-2", L"lopez.example"},
    {"a public suffix alone", L"MARIA-PC", L"maria", {}, {}, L"printsrv.example, example.com",
     L"printsrv.example, example.com", L"example"},
    {"a public suffix of two labels", L"MARIA-PC", L"maria", {}, {}, L"printsrv.co.uk", L"printsrv.co.uk", L"co.uk"},
    {"a domain that is a stock word", L"MARIA-PC", L"maria", {}, {},
     L"Intel(R) Ethernet Connection I219-V, printsrv.intel.example, INTEL.EXAMPLE\\x, road.intel.examples",
     L"Intel(R) Ethernet Connection I219-V, printsrv.[domain], [domain]\\x, road.intel.examples", L"intel.example"},
    {"a domain ending another label", L"MARIA-PC", L"maria", {}, {}, L"road.example, fs.ad.example:445",
     L"road.example, fs.[domain]:445", L"ad.example"},
    {"a domain in full width and percent-encoded", L"MARIA-PC", L"maria", {}, {},
     L"nas.\uff4c\uff4f\uff50\uff45\uff5a.example, smb://fs01%2Elopez%2Eexample/x, fs01.lo\u00adpez.example",
     L"nas.[domain], smb://fs01%2E[domain]/x, fs01.[domain]", L"lopez.example"},
    // Other letter forms: full width, invisible format characters inside, percent-encoded.
    {"full-width letters", L"VM-QA7", L"maria", {}, {}, L"\uff2d\uff41\uff52\uff49\uff41 AirPods", L"[user] AirPods"},
    {"soft hyphen", L"VM-QA7", L"Maria", {}, {}, L"Ma\u00adria-wlan", L"[user]-wlan"},
    {"zero-width space and joiner", L"VM-QA7", L"Maria", {}, {}, L"Mar\u200bia's phone, Ma\u200dria",
     L"[user]'s phone, [user]"},
    {"percent-encoded", L"VM-QA7", L"Maria Lopez", {}, {}, L"smb://nas/Maria%20Lopez/Scans, %4Daria%20lopez",
     L"smb://nas/[user]/Scans, [user]"},
    {"a non-breaking hyphen", L"VM-QA7", L"Jean-Luc", {}, {}, L"Jean\u2011Luc's headset, JEAN\u2010LUC-PC",
     L"[user]'s headset, [user]-PC"},
    {"percent-encoded UTF-8", L"VM-QA7", L"Jos\u00e9", {}, {}, L"C:%5CUsers%5CJos%C3%A9%5Cx, Jos%E9",
     L"C:%5CUsers%5C[user]%5Cx, Jos%E9"},
    // Hardware addresses with mixed separators and in three dash groups of four.
    {"mixed separators", L"VM-QA7", L"maria", {{"AF_INET6", "fe80:0:0:0:5054:3cff:fe4d:5e6f"}},
     {"fe80:0:0:0:0:ff:fe00:1"}, L"MAC 52-54:3c-4d:5e-6f, 52:54-3C:4D-5E:6F", L"MAC 02-00-00-00-00-01, 02:00:00:00:00:01"},
    {"three dash groups of four", L"VM-QA7", L"maria", {{"AF_INET6", "fe80:0:0:0:5054:3cff:fe4d:5e6f"}},
     {"fe80:0:0:0:0:ff:fe00:1"}, L"port 5254-3C4D-5E6F, 5254-3c4d-5e6f-0001", L"port 0200-0000-0001, 5254-3c4d-5e6f-0001"},
    {"a known one spaced, dotted by octet, in two dash groups of six", L"VM-QA7", L"maria",
     {{"AF_INET6", "fe80:0:0:0:5054:3cff:fe4d:5e6f"}}, {"fe80:0:0:0:0:ff:fe00:1"},
     L"52 54 3C 4D 5E 6F, 52.54.3c.4d.5e.6f, 52543c-4d5e6f, 10 20 30 40 50 60",
     L"02 00 00 00 00 01, 02.00.00.00.00.01, 020000-000001, 10 20 30 40 50 60"},
    {"addresses in URLs and UNC paths", L"VM-QA7", L"maria", {{"AF_INET", "192.168.1.5"}}, {"10.0.0.1"},
     L"http://192.168.1.5:8080/x, \\\\192.168.1.5\\share, http://maria@192.168.1.5/",
     L"http://10.0.0.1:8080/x, \\\\10.0.0.1\\share, http://[user]@10.0.0.1/"},
    // A name received damaged is no pattern.
    {"damaged name", L"VM-QA7", L"?????", {}, {}, L"?????? headset", L"?????? headset"},
};
// clang-format on

TEST(RedactionClasses, TextsOfEveryClass) {
  for (bool utf8 : {false, true})
    for (const TextCase& c : kTextCases) {
      const std::wstring texts[] = {c.text, c.user};
      if (!utf8 && (FromAnsi(ToAnsi(texts[0])) != texts[0] || FromAnsi(ToAnsi(texts[1])) != texts[1])) continue;
      Machine m;
      m.computer = c.computer;
      m.user = c.user;
      m.ip = c.ip;
      m.texts = {c.text};
      m.laterTexts = {c.text};
      Machine expected = Redacted(m);
      expected.texts = expected.laterTexts = {c.expected};
      ASSERT_EQ(c.ip.size(), c.placeholders.size()) << c.what;
      for (size_t i = 0; i < c.ip.size(); ++i) expected.ip[i].second = c.placeholders[i];
      RedactionRun run;
      if (c.dnsDomain) run.facts.dnsDomains = {c.dnsDomain};
      EXPECT_EQ(RedactInRun(HostText(m, utf8), &run), HostText(expected, utf8)) << c.what << (utf8 ? " in UTF-8" : "");
    }
}

// The device, driver, process and folder names of a typical Windows
// machine stay byte for byte for users and computers named with common
// short first names and with words those texts are made of.
TEST(RedactionClasses, StockTextsStayForCommonNames) {
  const std::vector<std::wstring> stock = {
      L"C:\\Windows\\system32",
      L"C:\\Windows",
      L"Realtek PCIe GbE Family Controller",
      L"Intel(R) Ethernet Connection (7) I219-V",
      L"Intel(R) Wi-Fi 6 AX201 160MHz",
      L"Microsoft Kernel Debug Network Adapter",
      L"WAN Miniport (IKEv2)",
      L"Bluetooth Device (Personal Area Network)",
      L"Speakers (Realtek(R) Audio)",
      L"Line In (Realtek(R) Audio)",
      L"Headphones (High Definition Audio Device)",
      L"Microphone Array (Intel\u00ae Smart Sound Technology for Digital Microphones)",
      L"Intel(R) UHD Graphics 620",
      L"Microsoft Basic Display Adapter",
      L"Generic PnP Monitor",
      L"Standard SATA AHCI Controller",
      L"Samsung SSD 970 EVO Plus 1TB",
      L"USB Root Hub (USB 3.0)",
      L"HID-compliant mouse",
      L"Integrated Camera",
      L"Microsoft Office Document Image Writer",
      L"Media Control Devices",
      L"System timer",
      L"PCI Express Root Complex",
      L"ACPI x64-based PC",
      L"Dell Wireless 1830 802.11ac",
      L"Lenovo USB Ethernet",
      L"Intel(R) Management Engine Interface #1",
      L"svchost.exe",
      L"explorer.exe",
      L"MsMpEng.exe",
      L"SearchIndexer.exe",
      L"audiodg.exe",
      L"winlogon.exe",
      L"csrss.exe",
      L"lsass.exe",
      L"RuntimeBroker.exe",
      L"OfficeClickToRun.exe",
      L"MicrosoftEdgeUpdate.exe",
      L"msedge.exe",
      L"AdobeARM.exe",
      L"Windows 10 Home",
      L"Wine Adapter",
      L"winedevice.exe"};
  for (const wchar_t* name :
       {L"Ann",    L"Eva",   L"Max",  L"Jo",   L"Li",    L"Kim",  L"Ben", L"Al",   L"Ed",   L"Ina",
        L"Office", L"Media", L"Home", L"User", L"Admin", L"Test", L"Win", L"Ada",  L"Tim",  L"Dev",
        L"Sam",    L"Gene",  L"Stan", L"Cam",  L"Per",   L"Aud",  L"Len", L"Line", L"Dell", L"Lenovo"}) {
    for (bool computer : {false, true}) {
      Machine m;
      (computer ? m.computer : m.user) = name;
      m.texts = m.laterTexts = stock;
      EXPECT_EQ(RedactAlone(HostText(m, true), nullptr), HostText(Redacted(m), true))
          << (computer ? "computer " : "user ") << ToUtf8(name);
    }
  }
}

// Names that are words of the report's own vocabulary change only the name
// member and the machine's texts, never a size, format, type, status,
// family, class, GUID, version or vendor.
TEST(RedactionClasses, TheReportsVocabularyStays) {
  for (const wchar_t* name : {L"125", L"mono", L"Ethernet", L"CSMACD", L"avtive", L"AF_INET", L"A586", L"Net",
                              L"Service", L"GenuineIntel", L"MB", L"kHz", L"Unknown"}) {
    Machine m;
    m.user = name;
    m.computer = name;
    m.ip = {{"AF_INET", "10.1.2.3"}};
    Machine expected = Redacted(m);
    expected.user = L"";  // the user name is the same as the computer name, which stands first
    expected.computer = L"[computer]";
    expected.ip[0].second = "10.0.0.1";
    Machine both = expected;
    both.user = L"[user]";
    EXPECT_EQ(RedactAlone(HostText(m), nullptr), HostText(both)) << ToUtf8(name);
  }
}

// A placeholder that makes a text longer than its member's bound (127
// characters of a process name) shortens the text at its end, never into a
// placeholder; an unbounded member keeps it whole, and the line says it.
TEST(RedactionClasses, PlaceholderPastALengthBound) {
  Machine m;
  m.user = L"ab";
  const std::wstring x(124, L'x');
  m.texts = {L"ab\\" + x, x + L"\\ab"};
  m.laterTexts = {L"ab\\" + x};
  Machine expected = Redacted(m);
  expected.texts = {L"[user]\\" + std::wstring(120, L'x'), x + L"\\"};
  expected.laterTexts = {L"[user]\\" + x};
  RedactionRun run;
  EXPECT_EQ(RedactAlone(HostText(m), &run), HostText(expected));
  EXPECT_EQ(RedactionLine(run),
            L"vantrel-query: redacted computer name, user name, 0 addresses, 2 texts shortened to their bounds\n");
}

// One hardware address, one number, in every form: adapter A's link-local
// address, adapter B's global and link-local ones and B's hardware address
// in a text; and a real address equal to a stand-in moves the numbers on.
TEST(RedactionClasses, OneHardwareAddressOneNumber) {
  Machine m;
  m.ip = {{"AF_INET6", "fe80:0:0:0:a8bb:ccff:fedd:eeff"},
          {"AF_INET6", "2001:db8:1:0:5054:3cff:fe4d:5e6f"},
          {"AF_INET6", "fe80:0:0:0:5054:3cff:fe4d:5e6f"}};
  m.texts = {L"B is 52-54-3C-4D-5E-6F, A is aa:bb:cc:dd:ee:ff"};
  Machine expected = Redacted(m);
  expected.ip = {{"AF_INET6", "fe80:0:0:0:0:ff:fe00:1"},
                 {"AF_INET6", "2001:db8:0:0:0:ff:fe00:2"},
                 {"AF_INET6", "fe80:0:0:0:0:ff:fe00:2"}};
  expected.texts = {L"B is 02-00-00-00-00-02, A is 02:00:00:00:00:01"};
  RedactionRun run;
  EXPECT_EQ(RedactAlone(HostText(m), &run), HostText(expected));
  EXPECT_EQ(run.hardwareReplaced.size(), 2u);

  m.texts = {L"real 02:00:00:00:00:01"};
  m.ip.resize(1);
  expected = Redacted(m);
  expected.ip = {{"AF_INET6", "fe80:0:0:0:0:ff:fe00:2"}};
  expected.texts = {L"real 02:00:00:00:00:03"};
  EXPECT_EQ(RedactAlone(HostText(m), nullptr), HostText(expected));

  // A hardware address seen only inside an unlisted address of a text is
  // no stand-in either; its 8-octet spelling is a hardware address, not an
  // address as well.
  m.ip = {{"AF_INET6", "fe80:0:0:0:5054:3cff:fe4d:5e6f"}};
  m.texts = {L"peer fe80::ff:fe00:1", L"EUI 52:54:3c:ff:fe:4d:5e:6f", L"mac 52:54:3c:4d:5e:6f"};
  expected = Redacted(m);
  expected.ip = {{"AF_INET6", "fe80:0:0:0:0:ff:fe00:2"}};
  expected.texts = {L"peer fe80:0:0:0:0:ff:fe00:3", L"EUI 02:00:00:ff:fe:00:00:02", L"mac 02:00:00:00:00:02"};
  run = RedactionRun();
  EXPECT_EQ(RedactAlone(HostText(m), &run), HostText(expected));
  EXPECT_EQ(RedactionLine(run),
            L"vantrel-query: redacted computer name, user name, 2 addresses, 2 hardware addresses\n");
}

DWORD WINAPI RedactOnThread(void* job) {
  auto* texts = static_cast<std::pair<std::string, std::string>*>(job);
  texts->second = RedactAlone(texts->first, nullptr);
  return 0;
}

// More addresses of one range formed from one hardware address than the
// 8th byte tells apart (an adapter under 300 prefixes) are numbered as any
// other address of the range after the 256th, all distinct; and the
// rewriting ends, within a time limit of the test's own.
TEST(RedactionClasses, ManyAddressesOfOneHardwareAddress) {
  Machine m;
  Machine expected = Redacted(m);
  char text[64];
  for (int i = 0; i < 300; ++i) {
    snprintf(text, sizeof text, "2a00:%x:0:0:5054:3cff:fe4d:5e6f", i + 1);
    m.ip.push_back({"AF_INET6", text});
    if (i < 256) snprintf(text, sizeof text, "2001:db8:0:%x:0:ff:fe00:1", i);
    else snprintf(text, sizeof text, "2001:db8:0:0:0:0:0:%x", i - 255);
    expected.ip.push_back({"AF_INET6", text});
  }
  std::pair<std::string, std::string> job(HostText(m), std::string());
  HANDLE thread = CreateThread(nullptr, 0, RedactOnThread, &job, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  if (WaitForSingleObject(thread, 30000) != WAIT_OBJECT_0) {
    fprintf(stderr, "FAILED: the rewriting of 300 addresses of one hardware address did not end in 30 s\n");
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 1);
  }
  CloseHandle(thread);
  EXPECT_EQ(job.second, HostText(expected));
}

// Names Windows gives the host: the full DNS host name beside the NetBIOS
// name of 15 characters, the profile folder's short form, in a report
// without its "system" section; without them the line says what it lacked.
TEST(RedactionClasses, NamesLearnedFromWindows) {
  Machine m;
  m.withSystem = false;
  m.texts = {L"verylonghostname1-query.exe", L"C:\\Users\\MARIAG~1\\AppData", L"VERYLONGHOSTNAM\\maria"};
  Machine expected = m;
  expected.texts = {L"[computer]-query.exe", L"C:\\Users\\[user]\\AppData", L"[computer]\\[user]"};
  RedactionRun run;
  run.facts.computerNames = {L"VERYLONGHOSTNAM", L"verylonghostname1"};
  run.facts.userNames = {L"maria", L"MARIAG~1"};
  EXPECT_EQ(RedactInRun(HostText(m), &run), HostText(expected));
  EXPECT_EQ(RedactionLine(run), L"vantrel-query: redacted computer name, user name, 0 addresses\n");

  RedactionRun alone;
  alone.facts.notLearned = {L"the DNS host name"};
  EXPECT_EQ(RedactInRun(HostText(m), &alone), HostText(m));
  EXPECT_EQ(RedactionLine(alone),
            L"vantrel-query: redacted 0 addresses; not learned: the DNS host name, "
            L"the computer name (the report has none), the user name (the report has none)\n");

  // A name the report received damaged is said too.
  Machine damaged;
  damaged.user = L"?????";
  RedactionRun said;
  RedactInRun(HostText(damaged), &said);
  EXPECT_EQ(RedactionLine(said),
            L"vantrel-query: redacted computer name, user name, 0 addresses; not learned: "
            L"the report's user name (it arrived damaged)\n");
}

// The DNS domain Windows gives is said in the line; one that is a public
// suffix alone is no domain, neither replaced nor said.
TEST(RedactionClasses, TheDnsDomainIsSaid) {
  Machine onDomain;
  onDomain.texts = {L"printsrv.lopez.example", L"printsrv.local"};
  Machine expected = Redacted(onDomain);
  expected.texts = {L"printsrv.[domain]", L"printsrv.local"};
  RedactionRun run;
  run.facts.dnsDomains = {L"LOPEZ.example", L"local"};
  EXPECT_EQ(RedactInRun(HostText(onDomain), &run), HostText(expected));
  EXPECT_EQ(RedactionLine(run), L"vantrel-query: redacted computer name, user name, DNS domain, 0 addresses\n");

  RedactionRun suffixOnly;
  suffixOnly.facts.dnsDomains = {L"local"};
  expected.texts = onDomain.texts;
  EXPECT_EQ(RedactInRun(HostText(onDomain), &suffixOnly), HostText(expected));
  EXPECT_EQ(RedactionLine(suffixOnly), L"vantrel-query: redacted computer name, user name, 0 addresses\n");
}

// A text that is no report (no JSON object alone) is refused whole: nothing
// of it is given back and the run learns nothing from it.
TEST(RedactionClasses, NoReportIsRefused) {
  const char* const kNoReports[] = {"",
                                    "   ",
                                    "maria 192.168.1.5",
                                    "[{\"name\": \"maria\"}]",
                                    "\"maria\"",
                                    "{\"name\": \"maria\"",
                                    "{\"name\": \"maria\"} {}",
                                    "{\"name\": 'maria'}",
                                    "{\"name\": \"ma\x01ria\"}",
                                    "{\"name\": \"a\\x\"}",
                                    "{\"n\": 01}",
                                    "{\"n\": 1.}",
                                    "{\"n\": -}",
                                    "{\"n\": tru}",
                                    "{\"n\": [1,]}",
                                    "{\"n\": 1,}",
                                    "{name: 1}",
                                    "{\"n\" 1}",
                                    "{\"n\": \"\\u12\"}",
                                    "[vantrel] ERROR: no report"};
  for (const char* text : kNoReports) {
    RedactionRun run;
    std::string redacted = "untouched";
    EXPECT_EQ(RedactReport(text, &run, &redacted), kNotAReport) << text;
    EXPECT_EQ(redacted, "untouched") << text;
    EXPECT_EQ(RedactionLine(run), L"vantrel-query: redacted 0 addresses\n") << text;
  }
  const char* const kReports[] = {"{}", " {\"a\": [1, -2.5e+3, 0.5, true, false, null, {}, [], \"\\u00e9\\n\"]}\r\n"};
  for (const char* text : kReports) {
    RedactionRun run;
    std::string redacted;
    EXPECT_EQ(RedactReport(text, &run, &redacted), 0) << text;
    EXPECT_EQ(redacted, text);
  }
}

// --repeat N: one run, one set of placeholders; a documentation address of
// a later report that a placeholder already stands for is replaced too.
TEST(RedactionClasses, OneRunOneSetOfPlaceholders) {
  Machine first, second;
  first.ip = {{"AF_INET", "10.0.0.5"}, {"AF_INET", "10.0.0.7"}, {"AF_INET", "203.0.113.9"}};
  second.ip = {{"AF_INET", "10.0.0.7"}};
  second.texts = {L"docs 192.0.2.1"};
  Machine firstExpected = Redacted(first), secondExpected = Redacted(second);
  firstExpected.ip = {{"AF_INET", "10.0.0.1"}, {"AF_INET", "10.0.0.2"}, {"AF_INET", "192.0.2.1"}};
  secondExpected.ip = {{"AF_INET", "10.0.0.2"}};
  secondExpected.texts = {L"docs 192.0.2.2"};
  RedactionRun run;
  EXPECT_EQ(RedactInRun(HostText(first), &run), HostText(firstExpected));
  EXPECT_EQ(RedactInRun(HostText(second), &run), HostText(secondExpected));
  EXPECT_EQ(RedactionLine(run), L"vantrel-query: redacted computer name, user name, 4 addresses\n");
}

// A later report of the run without its "system" section (left out for
// length) or its adapters still has the names and addresses the earlier
// ones gave found, in every spelling, though Windows said none of them.
TEST(RedactionClasses, ALaterReportKeepsWhatTheRunLearned) {
  Machine first, second;
  first.ip = {{"AF_INET", "192.168.1.5"}, {"AF_INET6", "fe80:0:0:0:5054:3cff:fe4d:5e6f"}};
  second.withSystem = false;
  second.texts = {L"C:\\Users\\maria\\x", L"VM-QA7 on ip-192-168-1-5", L"enx52543c4d5e6f"};
  Machine firstExpected = Redacted(first), secondExpected = second;
  firstExpected.ip = {{"AF_INET", "10.0.0.1"}, {"AF_INET6", "fe80:0:0:0:0:ff:fe00:1"}};
  secondExpected.texts = {L"C:\\Users\\[user]\\x", L"[computer] on ip-10-0-0-1", L"enx020000000001"};
  RedactionRun run;
  EXPECT_EQ(RedactInRun(HostText(first), &run), HostText(firstExpected));
  EXPECT_EQ(RedactInRun(HostText(second), &run), HostText(secondExpected));
  EXPECT_EQ(RedactionLine(run), L"vantrel-query: redacted computer name, user name, 2 addresses, 1 hardware address\n");
}

// ---- The member rules against the report's reference ------------------------

struct SchemaMember {
  bool closed;  // an enum, a const or a pattern: the report's vocabulary
  int maxLength;  // 0 for none
};

const cJSON* Resolved(const cJSON* root, const cJSON* node) {
  const cJSON* ref = cJSON_GetObjectItemCaseSensitive(node, "$ref");
  if (!cJSON_IsString(ref)) return node;
  const std::string name = std::string(ref->valuestring).substr(strlen("#/definitions/"));
  return cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(root, "definitions"), name.c_str());
}

void StringMembers(const cJSON* root, const cJSON* node, const std::string& path,
                   std::map<std::string, SchemaMember>* members) {
  node = Resolved(root, node);
  if (node == nullptr) return;
  const cJSON* type = cJSON_GetObjectItemCaseSensitive(node, "type");
  const cJSON* values = cJSON_GetObjectItemCaseSensitive(node, "enum");
  const cJSON* constant = cJSON_GetObjectItemCaseSensitive(node, "const");
  const bool isString = (cJSON_IsString(type) && std::string(type->valuestring) == "string") ||
                        (values && cJSON_IsString(values->child)) || cJSON_IsString(constant);
  if (isString) {
    SchemaMember& member = (*members)[path];
    member.closed = member.closed || values || constant || cJSON_GetObjectItemCaseSensitive(node, "pattern");
    const cJSON* bound = cJSON_GetObjectItemCaseSensitive(node, "maxLength");
    if (cJSON_IsNumber(bound)) member.maxLength = bound->valueint;
  }
  const cJSON* properties = cJSON_GetObjectItemCaseSensitive(node, "properties");
  for (const cJSON* p = properties ? properties->child : nullptr; p; p = p->next)
    StringMembers(root, p, path.empty() ? p->string : path + "/" + p->string, members);
  if (const cJSON* items = cJSON_GetObjectItemCaseSensitive(node, "items"))
    StringMembers(root, items, path + "/*", members);
  for (const char* combined : {"oneOf", "anyOf", "allOf"}) {
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(node, combined);
    for (const cJSON* n = list ? list->child : nullptr; n; n = n->next) StringMembers(root, n, path, members);
  }
}

TEST(RedactionClasses, MemberRulesAreTheReferencesStringMembers) {
  const std::string text = ReadFileBytes(FromUtf8(VANTREL_SCHEMA_FILE));
  ASSERT_FALSE(text.empty()) << "cannot read " << VANTREL_SCHEMA_FILE;
  cJSON* schema = cJSON_Parse(text.c_str());
  ASSERT_NE(schema, nullptr);
  std::map<std::string, SchemaMember> members;
  StringMembers(schema, schema, "", &members);
  cJSON_Delete(schema);
  size_t count = 0;
  const MemberRule* rules = MemberRules(&count);
  std::set<std::string> ruled;
  for (size_t i = 0; i < count; ++i) {
    const MemberRule& rule = rules[i];
    ruled.insert(rule.path);
    auto it = members.find(rule.path);
    ASSERT_NE(it, members.end()) << rule.path << " is no string member of the report";
    if (it->second.closed) {
      EXPECT_TRUE(rule.role == MemberRole::kFixed || rule.role == MemberRole::kAddress) << rule.path;
    }
    EXPECT_EQ(static_cast<int>(rule.maxLength), rule.role == MemberRole::kMachineText ? it->second.maxLength : 0)
        << rule.path;
  }
  for (const auto& member : members) EXPECT_TRUE(ruled.count(member.first)) << member.first << " has no rule";
  EXPECT_GE(members.size(), 30u);
}

}  // namespace
