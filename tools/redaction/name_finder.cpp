#include "name_finder.h"

#include <windows.h>

#include <algorithm>

#include "redaction_text.h"

namespace {

wchar_t FoldedUnit(wchar_t c) {
  switch (c) {
    case 0x03C2: return 0x03A3;  // final sigma
    case 0x0386: return 0x0391;  // Greek capitals with tonos
    case 0x0388: return 0x0395;
    case 0x0389: return 0x0397;
    case 0x038A: return 0x0399;
    case 0x038C: return 0x039F;
    case 0x038E: return 0x03A5;
    case 0x038F: return 0x03A9;
    case 0x0130: return L'I';  // dotted capital I
    case 0x0131: return L'I';  // dotless i
    case 0x00DF: return 0x1E9E;  // sharp s
    case 0x00A0:
    case 0x2007:
    case 0x202F:
    case 0x3000: return L' ';
    case 0x2019:
    case 0x02BC: return L'\'';  // the typographic apostrophe ("O\u2019Brien\u2019s iPhone")
    case 0x2010:
    case 0x2011: return L'-';  // hyphen and non-breaking hyphen ("Jean\u2011Luc")
    default: return (c >= 0x2000 && c <= 0x200A) ? L' ' : c;
  }
}

}  // namespace

bool IsWordCharacter(wchar_t c) {
  if (c < 0x80) return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
  if (c >= 0xD800 && c <= 0xDFFF) return false;  // a lone surrogate is no letter
  WORD type = 0;
  return GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & (C1_ALPHA | C1_DIGIT)) != 0;
}

namespace {

bool IsLetter(wchar_t c) {
  if (c < 0x80) return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
  return IsWordCharacter(c) && !(c >= L'0' && c <= L'9');
}

// A character beyond the first plane, given as its surrogate pair. Windows
// types the pair's units, not the character, so the ideograph planes (2 and
// 3) count as letters by range; an emoji ("maria😀") does not join a word.
bool IsWordPair(wchar_t high, wchar_t low) {
  const unsigned long cp = 0x10000 + ((static_cast<unsigned long>(high) - 0xD800) << 10) + (low - 0xDC00);
  if (cp >= 0x20000 && cp <= 0x3FFFF) return true;
  const wchar_t pair[2] = {high, low};
  WORD types[2] = {0, 0};
  return GetStringTypeW(CT_CTYPE1, pair, 2, types) && (types[0] & C1_ALPHA) != 0 && (types[1] & C1_ALPHA) != 0;
}

// The character that ends just before position pos, whole surrogate pair read.
bool IsWordCharacterBefore(const std::wstring& text, size_t pos) {
  const wchar_t c = text[pos - 1];
  if (IS_LOW_SURROGATE(c) && pos >= 2 && IS_HIGH_SURROGATE(text[pos - 2])) return IsWordPair(text[pos - 2], c);
  return IsWordCharacter(c);
}

// The character that starts at position pos, whole surrogate pair read;
// `letters` says whether it is a letter rather than a digit.
bool IsWordCharacterAt(const std::wstring& text, size_t pos, bool* letter) {
  const wchar_t c = text[pos];
  if (IS_HIGH_SURROGATE(c) && pos + 1 < text.size() && IS_LOW_SURROGATE(text[pos + 1])) {
    *letter = IsWordPair(c, text[pos + 1]);
    return *letter;
  }
  *letter = IsLetter(c);
  return IsWordCharacter(c);
}

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Names Windows and setup give accounts and machines by default, which are
// ordinary words too ("Admin Tools", "USB Root Hub", "User's Guide"); upper case.
const wchar_t* const kDefaultNames[] = {L"ADMINISTRATOR",  L"ADMIN",  L"GUEST", L"USER",   L"OWNER", L"DEFAULT",
                                        L"DEFAULTACCOUNT", L"PUBLIC", L"ROOT",  L"SYSTEM", L"TEST"};

// Names people and makers' setups give that are words of a Windows
// machine's stock texts: "Microsoft Office Document Image Writer", "Media
// Control Devices", "Windows 10 Home", "Line In (Realtek(R) Audio)", "Dell
// Wireless 1830", "Lenovo USB Ethernet"; upper case.
const wchar_t* const kStockWordNames[] = {L"OFFICE", L"MEDIA", L"HOME", L"LINE",   L"DELL",
                                          L"LENOVO", L"ACER",  L"ASUS", L"TOSHIBA"};

template <size_t N>
bool IsOneOf(const std::wstring& folded, const wchar_t* const (&names)[N]) {
  return std::any_of(std::begin(names), std::end(names), [&folded](const wchar_t* n) { return folded == n; });
}

bool IsAsciiVowel(wchar_t c) { return c == L'A' || c == L'E' || c == L'I' || c == L'O' || c == L'U' || c == L'Y'; }

bool IsGreekVowel(wchar_t c) {
  return c == 0x0391 || c == 0x0395 || c == 0x0397 || c == 0x0399 || c == 0x039F || c == 0x03A5 || c == 0x03A9;
}

bool IsHangul(wchar_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

// Han ideographs (planes 2 and 3 by their surrogates' range) and kana:
// scripts written without spaces between words.
bool IsHanOrKana(wchar_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9F) || (c >= 0xD840 && c <= 0xD8BF);
}

// Hangul, Han and kana against every other script: where a word of one
// meets a letter of the other, a word ends ("maria的", "maria의", "Maria表示").
bool IsEastAsian(wchar_t c) { return IsHangul(c) || IsHanOrKana(c); }

// The end of a case ending a person's name `name` (folded) takes at `end`
// of the folded text, or 0 when none stands there. Endings of one letter:
//   s   English, Scandinavian and German genitives ("Marias AirPods",
//       "Marias-hörlur"); the apostrophe forms ("Maria's", "Marias'") need
//       no rule, an apostrophe being no letter;
//   n   the Finnish genitive of a name ending in a vowel ("Marian");
//   ς   the Greek genitive of a name ending in a vowel ("Σοφίας");
//   의  the Korean possessive after a Hangul name ("김민수의").
// The Latin ones only after a name of four characters or more (three
// with one outside ASCII): a name of three ASCII letters and an s is as
// often a word of its own ("Lens", "Cams", "wins.exe" for Len, Cam, Win).
size_t CaseEndingEnd(const std::wstring& folded, size_t end, const std::wstring& name) {
  const wchar_t last = name.back(), next = folded[end];
  const bool ascii = std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x80; });
  const bool longEnough = name.size() >= 4 || (!ascii && name.size() >= 3);
  const bool latinLast = (last >= L'A' && last <= L'Z') || (last >= 0xC0 && last < 0x250);
  if (longEnough && latinLast && next == L'S' && last != L'S') return end + 1;
  if (longEnough && next == L'N' && (IsAsciiVowel(last) || last == 0xC4 || last == 0xD6)) return end + 1;
  if (next == 0x03A3 && IsGreekVowel(last)) return end + 1;
  if (next == 0xC758 && IsHangul(last)) return end + 1;
  return 0;
}

// Whether the possessive 's (folded: ' or \u2019 as ') stands at `end` of
// the folded text, with no letter or digit after it.
bool PossessiveAt(const std::wstring& text, const std::wstring& folded, size_t end) {
  if (end + 2 > folded.size() || folded[end] != L'\'' || folded[end + 1] != L'S') return false;
  bool letter = false;
  return end + 2 == text.size() || !IsWordCharacterAt(text, end + 2, &letter);
}

// The word rule. A name found (folded) at [start, end) of a text stands
// there as a word of its own when no letter or digit touches its start, and
// - no letter or digit follows it, or a letter of another script does
//   (Hangul, Han and kana against the rest: "maria的", "Maria의"), or, for a
//   person's distinctive name, a case ending (CaseEndingEnd) that no letter
//   or digit follows: "Marias AirPods", "김민수의 헤드폰", never
//   "mariachi.exe", "Windows" for the user Win, "Samsung" for Sam or
//   "MediaTek" for the computer MEDIA. A distinctive name in Han or kana,
//   scripts written without spaces, may have letters follow ("表示ソフトの");
// - and, for a name that is not distinctive (IsDistinctiveName), it is the
//   whole text or a whole path component: a '\' or '/' before or after it,
//   the other side a separator or the text's end ("C:\Users\admin\Desktop",
//   "\\VM\share").
// So a short or generic name ("a", "admin", "user") is replaced only as a
// whole text or a whole path component: "audiodg.exe", "Admin Tools",
// "Speakers (a)" and "C:\Tools\admin.exe" stay as they are; a user's of two
// letters or more, not a default one, also with the possessive 's ("Jo's
// iPhone").
bool NameStandsAsWord(const std::wstring& text, const std::wstring& folded, size_t start, size_t end,
                      const RedactedName& name) {
  const bool atStart = start == 0, atEnd = end == text.size();
  if (!atStart && IsWordCharacterBefore(text, start)) return false;
  // A user's name of two letters or more with the possessive ("Jo's
  // iPhone", "Line's iPhone") is a person's, short or a word; a default
  // one ("User's Guide") is not.
  if (name.person && name.folded.size() >= 2 && !IsOneOf(name.folded, kDefaultNames) && PossessiveAt(text, folded, end))
    return true;
  bool letter = false;
  if (!atEnd && IsWordCharacterAt(text, end, &letter)) {
    if (!letter) return false;  // "maria2", and "VM-QA7X" is another machine
    const bool scriptChanges = IsEastAsian(text[end]) != IsEastAsian(text[end - 1]);
    if (!scriptChanges && !name.distinctive) return false;
    if (!scriptChanges && !IsHanOrKana(text[end - 1])) {
      if (!name.person) return false;
      const size_t ending = CaseEndingEnd(folded, end, name.folded);
      if (ending == 0 || (ending < text.size() && IsWordCharacterAt(text, ending, &letter))) return false;
    }
  }
  if ((atStart && atEnd) || name.distinctive) return true;
  const bool separatorBefore = !atStart && IsPathSeparator(text[start - 1]);
  const bool separatorAfter = !atEnd && IsPathSeparator(text[end]);
  const bool componentStart = atStart || separatorBefore;
  const bool componentEnd = atEnd || separatorAfter;
  return componentStart && componentEnd && (separatorBefore || separatorAfter);
}

// Characters that print nothing and join or split nothing a reader sees.
bool IsInvisibleFormat(wchar_t c) { return c == 0x00AD || (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF; }

// The percent-encoded character at `at` ("%20", "%C3%AD"), as UTF-16 units
// into `units`; the length of its encoding, 0 for none.
size_t PercentEncoded(const std::wstring& text, size_t at, std::wstring* units) {
  std::string bytes;
  size_t k = at;
  while (k + 2 < text.size() && text[k] == L'%' && HexDigitValue(text[k + 1]) >= 0 && HexDigitValue(text[k + 2]) >= 0) {
    const unsigned char byte = static_cast<unsigned char>(HexDigitValue(text[k + 1]) * 16 + HexDigitValue(text[k + 2]));
    if (!bytes.empty() && (byte & 0xC0) != 0x80) break;
    bytes += static_cast<char>(byte);
    k += 3;
    const unsigned char lead = static_cast<unsigned char>(bytes[0]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (bytes.size() == length) break;
  }
  if (bytes.empty() || static_cast<unsigned char>(bytes[0]) < 0x20) return 0;
  wchar_t wide[2];
  const int n =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide, 2);
  if (n <= 0) return 0;
  units->assign(wide, n);
  return k - at;
}

// Whether the view of `text` differs from it; most texts it does not.
bool ViewDiffers(const std::wstring& text) {
  return std::any_of(text.begin(), text.end(), [](wchar_t c) {
    return c == L'%' || (c >= 0xFF01 && c <= 0xFF5E) || (c >= 0x80 && IsInvisibleFormat(c));
  });
}

}  // namespace

std::wstring FoldedForNames(const std::wstring& text) {
  std::wstring out(text);
  bool ascii = true;
  for (wchar_t& c : out) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    else if (c >= 0x80) ascii = false;
  }
  if (ascii) return out;
  const int size = static_cast<int>(text.size());
  if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.data(), size, &out[0], size) != size) out = text;
  for (wchar_t& c : out) c = FoldedUnit(c);
  return out;
}

bool IsDistinctiveName(const std::wstring& folded) {
  if (IsOneOf(folded, kDefaultNames) || IsOneOf(folded, kStockWordNames)) return false;
  const bool ascii = std::all_of(folded.begin(), folded.end(), [](wchar_t c) { return c < 0x80; });
  return folded.size() >= 3 || (!ascii && folded.size() >= 2);
}

bool IsWholeName(const std::wstring& name) {
  return !name.empty() && name.find(L'?') == std::wstring::npos && name.find(wchar_t(0xFFFD)) == std::wstring::npos;
}

MatchingView MatchingViewOf(const std::wstring& text) {
  MatchingView view;
  if (!ViewDiffers(text)) {
    view.text = text;
    return view;
  }
  view.text.reserve(text.size());
  view.from.reserve(text.size());
  view.to.reserve(text.size());
  std::wstring decoded;
  for (size_t i = 0; i < text.size();) {
    const wchar_t c = text[i];
    size_t length = 1;
    if (IsInvisibleFormat(c)) {
      ++i;
      continue;
    }
    if (c >= 0xFF01 && c <= 0xFF5E) {
      decoded.assign(1, static_cast<wchar_t>(c - 0xFEE0));  // full-width ASCII
    } else if (c != L'%' || (length = PercentEncoded(text, i, &decoded)) == 0) {
      length = 1;
      decoded.assign(1, c);
    }
    for (wchar_t unit : decoded) {
      view.text += unit;
      view.from.push_back(i);
      view.to.push_back(i + length);
    }
    i += length;
  }
  return view;
}

void FindNames(const std::wstring& original, const std::vector<RedactedName>& names, std::vector<TextFind>* found) {
  if (names.empty()) return;
  const bool differs = ViewDiffers(original);
  const MatchingView view = differs ? MatchingViewOf(original) : MatchingView();
  const std::wstring& text = differs ? view.text : original;
  const std::wstring folded = FoldedForNames(text);
  for (const RedactedName& name : names) {
    for (size_t at = folded.find(name.folded); at != std::wstring::npos; at = folded.find(name.folded, at + 1)) {
      const size_t end = at + name.folded.size();
      if (NameStandsAsWord(text, folded, at, end, name))
        found->push_back({view.Start(at), view.End(end), name.placeholder});
    }
  }
}
