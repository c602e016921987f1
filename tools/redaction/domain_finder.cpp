#include "domain_finder.h"

#include "name_finder.h"

namespace {

// Suffixes of two labels under which people register names; a list of the
// common ones, kept short: a longer suffix only makes the domain's own
// label part of what is replaced.
const wchar_t* const kPublicSuffixes[] = {L"CO.UK",  L"ORG.UK", L"AC.UK",  L"GOV.UK", L"COM.AU",   L"NET.AU",
                                          L"ORG.AU", L"CO.NZ",  L"CO.JP",  L"NE.JP",  L"OR.JP",    L"AC.JP",
                                          L"CO.KR",  L"COM.CN", L"COM.TW", L"COM.BR", L"COM.MX",   L"CO.IN",
                                          L"CO.ZA",  L"COM.TR", L"COM.SG", L"COM.HK", L"HOME.ARPA"};

bool IsLabelCharacter(wchar_t c) { return c == L'-' || IsWordCharacter(c); }

}  // namespace

bool IsDomainOfItsOwn(const std::wstring& domain) {
  const std::wstring folded = FoldedForNames(domain);
  if (folded.find(L'.') == std::wstring::npos || folded.front() == L'.' || folded.back() == L'.') return false;
  for (const wchar_t* suffix : kPublicSuffixes)
    if (folded == suffix) return false;
  return true;
}

void FindDomain(const std::wstring& original, const std::wstring& domain, const std::wstring& placeholder,
                std::vector<TextFind>* found) {
  if (domain.empty()) return;
  // Matched as names are: in full width, percent-encoded, with invisible characters inside.
  const MatchingView view = MatchingViewOf(original);
  const std::wstring& text = view.text;
  if (text.size() < domain.size()) return;
  const std::wstring folded = FoldedForNames(text);
  for (size_t at = folded.find(domain); at != std::wstring::npos; at = folded.find(domain, at + 1)) {
    const size_t end = at + domain.size();
    if (at > 0 && IsLabelCharacter(text[at - 1])) continue;
    if (end < text.size() && IsLabelCharacter(text[end])) continue;
    found->push_back({view.Start(at), view.End(end), placeholder});
  }
}
