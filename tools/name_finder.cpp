#include "name_finder.h"

#include <windows.h>

#include <algorithm>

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
    case 0x0130: return L'I';    // dotted capital I
    case 0x0131: return L'I';    // dotless i
    case 0x00DF: return 0x1E9E;  // sharp s
    case 0x00A0: case 0x2007: case 0x202F: case 0x3000: return L' ';
    default: return (c >= 0x2000 && c <= 0x200A) ? L' ' : c;
  }
}

bool IsWordCharacter(wchar_t c) {
  if (c < 0x80) return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
  if (c >= 0xD800 && c <= 0xDFFF) return false;  // a lone surrogate is no letter
  WORD type = 0;
  return GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & (C1_ALPHA | C1_DIGIT)) != 0;
}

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
// ordinary words too ("Admin Tools", "USB Root Hub"); upper case.
const wchar_t* const kGenericNames[] = {L"ADMINISTRATOR", L"ADMIN", L"GUEST", L"USER", L"OWNER", L"DEFAULT",
                                        L"DEFAULTACCOUNT", L"PUBLIC", L"ROOT", L"SYSTEM", L"TEST"};

// The word rule. A name found (folded) at [start, end) of a text stands
// there as a word of its own when no letter or digit touches its start, and
// - it is distinctive (IsDistinctiveName): then, if it ends in a letter,
//   letters may follow it, as in a genitive or a case ending ("Marias
//   AirPods", "Marian kuulokkeet", "김민수의 헤드폰", "Σοφίας"), though a
//   digit may not ("maria2", and "VM-QA7X" is another machine);
// - otherwise no letter or digit follows it, and it is the whole text or a
//   whole path component: a '\' or '/' before or after it, the other side a
//   separator or the text's end ("C:\Users\admin\Desktop", "\\VM\share").
// So a short or generic name ("a", "admin", "user") is replaced only as a
// whole text or a whole path component: "audiodg.exe", "Admin Tools",
// "Speakers (a)" and "C:\Tools\admin.exe" stay as they are.
bool NameStandsAsWord(const std::wstring& text, size_t start, size_t end, bool distinctive) {
  const bool atStart = start == 0, atEnd = end == text.size();
  if (!atStart && IsWordCharacterBefore(text, start)) return false;
  bool letterAfter = false, lastIsLetter = false;
  if (!atEnd && IsWordCharacterAt(text, end, &letterAfter)) {
    IsWordCharacterAt(text, end - 1, &lastIsLetter);
    if (!(distinctive && letterAfter && lastIsLetter)) return false;
  }
  if ((atStart && atEnd) || distinctive) return true;
  const bool separatorBefore = !atStart && IsPathSeparator(text[start - 1]);
  const bool separatorAfter = !atEnd && IsPathSeparator(text[end]);
  const bool componentStart = atStart || separatorBefore;
  const bool componentEnd = atEnd || separatorAfter;
  return componentStart && componentEnd && (separatorBefore || separatorAfter);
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
  for (const wchar_t* generic : kGenericNames)
    if (folded == generic) return false;
  const bool ascii = std::all_of(folded.begin(), folded.end(), [](wchar_t c) { return c < 0x80; });
  return folded.size() >= 3 || (!ascii && folded.size() >= 2);
}

bool IsWholeName(const std::wstring& name) {
  return !name.empty() && name.find(L'?') == std::wstring::npos && name.find(wchar_t(0xFFFD)) == std::wstring::npos;
}

void FindNames(const std::wstring& text, const std::vector<RedactedName>& names, std::vector<TextFind>* found) {
  if (names.empty()) return;
  const std::wstring folded = FoldedForNames(text);
  for (const RedactedName& name : names) {
    for (size_t at = folded.find(name.folded); at != std::wstring::npos; at = folded.find(name.folded, at + 1)) {
      if (NameStandsAsWord(text, at, at + name.folded.size(), name.distinctive))
        found->push_back({at, at + name.folded.size(), name.placeholder});
    }
  }
}
