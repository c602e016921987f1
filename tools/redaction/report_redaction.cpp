#include "report_redaction.h"

#include <algorithm>
#include <map>
#include <utility>

#include "address_finder.h"
#include "domain_finder.h"
#include "hardware_finder.h"
#include "name_finder.h"
#include "redaction_members.h"
#include "redaction_text.h"
#include "report_tokens.h"

const char kComputerPlaceholder[] = "[computer]";
const char kUserPlaceholder[] = "[user]";
const char kDomainPlaceholder[] = "[domain]";

namespace {

void Note(std::vector<std::wstring>* list, const std::wstring& what) {
  if (std::find(list->begin(), list->end(), what) == list->end()) list->push_back(what);
}

struct Value {
  const StringToken* token;
  MemberRule rule;
  std::wstring text;  // decoded, for every member but the fixed ones
};

// What one report is searched for.
struct Targets {
  std::vector<RedactedName> names;  // longest first
  std::vector<std::wstring> domains;  // folded
  std::set<std::string> knownAddresses;
  std::set<std::string> knownHardware;
};

// A '?' is in no account or computer name Windows accepts: in a name of the
// report it stands for a character the code page could not carry.
void AddName(std::vector<RedactedName>* names, const std::wstring& name, const char* placeholder) {
  if (!IsWholeName(name)) return;
  const std::wstring folded = FoldedForNames(MatchingViewOf(name).text);
  if (folded.empty()) return;
  for (const RedactedName& n : *names)
    if (n.folded == folded) return;
  names->push_back(
      {folded, Widened(placeholder), IsDistinctiveName(folded), std::string(placeholder) == kUserPlaceholder});
}

void AddKnownAddress(Targets* targets, RunPlaceholders* run, const NetAddress& address) {
  if (IsKeptAddress(address)) return;
  targets->knownAddresses.insert(AddressKey(address));
  AvoidAddress(run, address);
  NetAddress v4;
  if (EmbeddedIPv4(address, &v4) && !IsKeptAddress(v4)) AddKnownAddress(targets, run, v4);
  if (address.family == 6 && RangeOf(address) != AddressRange::kLinkLocal) {
    const NetAddress prefix = PrefixOf(address);
    targets->knownAddresses.insert(AddressKey(prefix));
    AvoidAddress(run, prefix);
  }
  unsigned char mac[6];
  if (HardwareAddressOf(address, mac))
    targets->knownHardware.insert(std::string(reinterpret_cast<const char*>(mac), 6));
}

// The names and addresses of the report and of Windows.
Targets TargetsOf(const std::vector<Value>& values, RedactionRun* run) {
  Targets targets;
  bool reportComputer = false, reportUser = false;
  for (const Value& v : values) {
    const bool computer = v.rule.role == MemberRole::kComputerName, user = v.rule.role == MemberRole::kUserName;
    if (!computer && !user) continue;
    (computer ? reportComputer : reportUser) = !v.text.empty();
    if (!v.text.empty()) (computer ? run->computerName : run->userName) = true;  // the member is replaced
    if (!v.text.empty() && !IsWholeName(v.text))
      Note(&run->notLearned, computer ? L"the report's computer name (it arrived damaged)"
                                      : L"the report's user name (it arrived damaged)");
    AddName(&targets.names, v.text, computer ? kComputerPlaceholder : kUserPlaceholder);
    std::vector<std::wstring>& seen = computer ? run->reportComputerNames : run->reportUserNames;
    if (IsWholeName(v.text) && std::find(seen.begin(), seen.end(), v.text) == seen.end()) seen.push_back(v.text);
  }
  // A report without its names (no "system" section) matters where Windows
  // and the run's earlier reports would not say them either.
  if (!reportComputer && run->facts.computerNames.empty() && run->reportComputerNames.empty())
    Note(&run->notLearned, L"the computer name (the report has none)");
  if (!reportUser && run->facts.userNames.empty() && run->reportUserNames.empty())
    Note(&run->notLearned, L"the user name (the report has none)");
  for (const std::wstring& name : run->reportComputerNames) AddName(&targets.names, name, kComputerPlaceholder);
  for (const std::wstring& name : run->reportUserNames) AddName(&targets.names, name, kUserPlaceholder);
  for (const std::wstring& name : run->facts.computerNames) AddName(&targets.names, name, kComputerPlaceholder);
  for (const std::wstring& name : run->facts.userNames) AddName(&targets.names, name, kUserPlaceholder);
  for (const RedactedName& name : targets.names)
    (name.placeholder == Widened(kUserPlaceholder) ? run->userName : run->computerName) = true;
  // The longer name first, so that a user name inside the computer name
  // ("MARIA-PC") leaves the computer name whole; the user name first when both are the same.
  std::stable_sort(targets.names.begin(), targets.names.end(), [](const RedactedName& a, const RedactedName& b) {
    return a.folded.size() != b.folded.size()
               ? a.folded.size() > b.folded.size()
               : a.placeholder == Widened(kUserPlaceholder) && b.placeholder != a.placeholder;
  });
  for (const std::wstring& domain : run->facts.dnsDomains) {
    if (!IsDomainOfItsOwn(domain)) continue;
    const std::wstring folded = FoldedForNames(domain);
    if (std::find(targets.domains.begin(), targets.domains.end(), folded) == targets.domains.end())
      targets.domains.push_back(folded);
    run->dnsDomain = true;
  }
  for (const Value& v : values) {
    NetAddress address;
    if (v.rule.role == MemberRole::kAddress && ParseAddressText(v.text.data(), v.text.size(), &address))
      AddKnownAddress(&targets, &run->placeholders, address);
  }
  for (const NetAddress& address : run->facts.addresses) AddKnownAddress(&targets, &run->placeholders, address);
  // What earlier reports of the run replaced is known in every spelling in the later ones.
  for (const auto& replaced : run->placeholders.addresses) targets.knownAddresses.insert(replaced.first);
  for (const auto& replaced : run->placeholders.hardware) targets.knownHardware.insert(replaced.first);
  for (const std::string& octets : run->facts.hardware) {
    targets.knownHardware.insert(octets);
    AvoidHardware(&run->placeholders, octets);
  }
  return targets;
}

// What the finders found in one text, before placeholders are chosen.
struct Finds {
  std::vector<TextFind> names;
  std::vector<AddressFind> addresses;
  std::vector<HardwareFind> hardware;
};

// The 8-octet spelling of a hardware address ("52:54:3c:ff:fe:4d:5e:6f") is
// eight hex groups, an IPv6 address too: it is the hardware address only,
// neither counted nor numbered as an address.
void DropAddressesInHardware(Finds* finds) {
  std::map<size_t, size_t> spans;  // hardware finds, start -> end; they do not overlap
  for (const HardwareFind& h : finds->hardware) spans[h.start] = h.end;
  auto inside = [&spans](const AddressFind& a) {
    auto it = spans.upper_bound(a.start);
    return it != spans.begin() && (--it)->second >= a.end;
  };
  finds->addresses.erase(std::remove_if(finds->addresses.begin(), finds->addresses.end(), inside),
                         finds->addresses.end());
}

// A literal of a text is replaced when it is known, names a machine, is
// equal to a placeholder given already, or carries a hardware address.
bool AddressIsReplaced(const Targets& targets, const RunPlaceholders& run, const NetAddress& address) {
  const std::string key = AddressKey(address);
  unsigned char mac[6];
  return targets.knownAddresses.count(key) || !MayStayInText(address) || run.given.count(key) ||
         HardwareAddressOf(address, mac);
}

std::wstring SpelledAddress(const NetAddress& placeholder, AddressSpelling spelling) {
  std::wstring text = Widened(AddressText(placeholder));
  if (spelling == AddressSpelling::kDashed) std::replace(text.begin(), text.end(), L'.', L'-');
  else if (spelling == AddressSpelling::kLiteralNet) std::replace(text.begin(), text.end(), L':', L'-');
  return text;
}

void CountAddress(RedactionRun* run, const NetAddress& address) {
  run->addressesReplaced.insert(AddressKey(address));
  unsigned char mac[6];
  if (HardwareAddressOf(address, mac)) run->hardwareReplaced.insert(SixOf(mac));
}

// The finds of a text as replacements, placeholders chosen.
std::vector<TextFind> Replacements(const Finds& finds, const Targets& targets, RedactionRun* run) {
  std::vector<TextFind> out;
  for (const HardwareFind& h : finds.hardware) {
    unsigned char standIn[6];
    HardwareStandIn(HardwareNumber(&run->placeholders, h.octets), standIn);
    run->hardwareReplaced.insert(h.octets);
    out.push_back({h.start, h.end, SpelledHardware(standIn, h)});
  }
  for (const AddressFind& a : finds.addresses) {
    if (!AddressIsReplaced(targets, run->placeholders, a.address)) continue;
    CountAddress(run, a.address);
    out.push_back({a.start, a.end, SpelledAddress(AddressPlaceholder(&run->placeholders, a.address), a.spelling)});
  }
  out.insert(out.end(), finds.names.begin(), finds.names.end());
  return out;
}

struct Rewritten {
  std::wstring text;
  std::vector<std::pair<size_t, size_t>> placeholders;  // spans in `text`
};

// Finds that overlap without one holding the other ("maria-x-maria" for
// the names MARIA-X and X-MARIA) are replaced as one span, by both
// placeholders; a find inside another goes with it. Where two start alike,
// the longer wins, and of equal ones the first given (hardware before
// addresses before names).
Rewritten Rewrite(const std::wstring& text, std::vector<TextFind> found) {
  std::stable_sort(found.begin(), found.end(), [](const TextFind& a, const TextFind& b) {
    return a.start != b.start ? a.start < b.start : a.end > b.end;
  });
  Rewritten out;
  size_t copied = 0;
  for (size_t i = 0; i < found.size();) {
    size_t end = found[i].end;
    std::wstring replacement = found[i].replacement;
    std::wstring last = replacement;
    size_t k = i + 1;
    for (; k < found.size() && found[k].start < end; ++k) {
      if (found[k].end <= end) continue;
      end = found[k].end;
      if (found[k].replacement != last) replacement += found[k].replacement;
      last = found[k].replacement;
    }
    out.text.append(text, copied, found[i].start - copied);
    out.placeholders.push_back({out.text.size(), out.text.size() + replacement.size()});
    out.text += replacement;
    copied = end;
    i = k;
  }
  out.text.append(text, copied, std::wstring::npos);
  return out;
}

// A text longer than its member's bound loses characters at its end, a
// placeholder whole: the bound shortens, it never leaves half a placeholder.
bool CutToBound(Rewritten* r, size_t bound) {
  size_t characters = 0, cut = 0;
  for (; cut < r->text.size(); ++cut) {
    if (r->text[cut] >= 0xDC00 && r->text[cut] <= 0xDFFF) continue;  // the second unit of a pair
    if (characters++ == bound) break;
  }
  if (cut >= r->text.size()) return false;
  for (const auto& span : r->placeholders)
    if (span.first < cut && cut < span.second) cut = span.first;
  r->text.resize(cut);
  return true;
}

}  // namespace

int RedactReport(const std::string& report, RedactionRun* run, std::string* redacted) {
  std::vector<StringToken> tokens;
  if (!ReadStringTokens(report, &tokens)) return kNotAReport;
  std::vector<Value> values;
  values.reserve(tokens.size());
  for (const StringToken& token : tokens) {
    Value v{&token, RuleOfMember(token.path), std::wstring()};
    if (v.rule.role != MemberRole::kFixed)
      v.text = DecodeJsonString(report.data() + token.begin, token.end - token.begin);
    values.push_back(v);
  }
  const Targets targets = TargetsOf(values, run);

  // No placeholder may be an address or hardware address written in the report.
  std::vector<Finds> finds(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].rule.role != MemberRole::kMachineText || values[i].text.empty()) continue;
    if (values[i].rule.ownText && values[i].text == Widened(values[i].rule.ownText)) continue;
    const std::wstring& text = values[i].text;
    FindHardwareAddresses(text, targets.knownHardware, &finds[i].hardware);
    FindAddresses(text, targets.knownAddresses, &finds[i].addresses);
    FindNames(text, targets.names, &finds[i].names);
    for (const std::wstring& domain : targets.domains)
      FindDomain(text, domain, Widened(kDomainPlaceholder), &finds[i].names);
    DropAddressesInHardware(&finds[i]);
    for (const AddressFind& a : finds[i].addresses) AvoidAddress(&run->placeholders, a.address);
    for (const HardwareFind& h : finds[i].hardware) AvoidHardware(&run->placeholders, h.octets);
  }
  // The listed addresses are numbered first, in the order they stand.
  for (const Value& v : values) {
    NetAddress address;
    if (v.rule.role == MemberRole::kAddress && ParseAddressText(v.text.data(), v.text.size(), &address) &&
        !IsKeptAddress(address))
      AddressPlaceholder(&run->placeholders, address);
  }

  std::string out;
  out.reserve(report.size() + 256);
  size_t copied = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const Value& v = values[i];
    std::string replacement;
    NetAddress address;
    switch (v.rule.role) {
      case MemberRole::kFixed: continue;
      case MemberRole::kComputerName:
      case MemberRole::kUserName:
        if (v.text.empty()) continue;
        replacement = v.rule.role == MemberRole::kComputerName ? kComputerPlaceholder : kUserPlaceholder;
        break;
      case MemberRole::kAddress:
        if (!ParseAddressText(v.text.data(), v.text.size(), &address) || IsKeptAddress(address)) continue;
        CountAddress(run, address);
        replacement = AddressText(AddressPlaceholder(&run->placeholders, address));
        break;
      case MemberRole::kMachineText: {
        std::vector<TextFind> found = Replacements(finds[i], targets, run);
        if (found.empty()) continue;
        Rewritten rewritten = Rewrite(v.text, found);
        if (v.rule.maxLength > 0 && CutToBound(&rewritten, v.rule.maxLength)) ++run->shortened;
        replacement = EncodeJsonString(rewritten.text);
        break;
      }
    }
    out.append(report, copied, v.token->begin - copied);
    out += replacement;
    copied = v.token->end;
  }
  out.append(report, copied, std::string::npos);
  *redacted = std::move(out);
  return 0;
}

namespace {

std::wstring Counted(size_t count, const wchar_t* one, const wchar_t* many) {
  return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

}  // namespace

std::wstring RedactionLine(const RedactionRun& run) {
  std::wstring line = L"vantrel-query: redacted ";
  if (run.computerName) line += L"computer name, ";
  if (run.userName) line += L"user name, ";
  if (run.dnsDomain) line += L"DNS domain, ";
  line += Counted(run.addressesReplaced.size(), L"address", L"addresses");
  if (!run.hardwareReplaced.empty())
    line += L", " + Counted(run.hardwareReplaced.size(), L"hardware address", L"hardware addresses");
  if (run.shortened > 0)
    line += L", " + Counted(static_cast<size_t>(run.shortened), L"text shortened to its bound",
                            L"texts shortened to their bounds");
  std::vector<std::wstring> notLearned = run.facts.notLearned;
  for (const std::wstring& what : run.notLearned) Note(&notLearned, what);
  if (!notLearned.empty()) {
    line += L"; not learned: ";
    for (size_t i = 0; i < notLearned.size(); ++i) line += (i ? L", " : L"") + notLearned[i];
  }
  return line + L"\n";
}
