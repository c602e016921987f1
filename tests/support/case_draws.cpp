#include "case_draws.h"

#include <windows.h>

namespace {

// A pair the active code page knows as one double-byte character.
bool IsCodePageCharacter(unsigned char lead, unsigned char trail) {
  if (!IsDBCSLeadByte(lead)) return false;
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  wchar_t unit[2];
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pair, 2, unit, 2) == 1;
}

// A lead byte of the active code page, or 0 in a code page without them.
unsigned char DrawLeadByte(CaseDraws& draws) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    unsigned char lead = static_cast<unsigned char>(0x81 + DrawBelow(draws, 0x7E));
    if (IsDBCSLeadByte(lead)) return lead;
  }
  return 0;
}

// A double-byte character, preferably with the trail byte asked for (0: any).
std::string DrawDoubleByte(CaseDraws& draws, unsigned char trail) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    unsigned char lead = DrawLeadByte(draws);
    if (lead == 0) return "";
    unsigned char t = trail != 0 ? trail : static_cast<unsigned char>(0x40 + DrawBelow(draws, 0xBF));
    if (IsCodePageCharacter(lead, t)) return std::string{static_cast<char>(lead), static_cast<char>(t)};
  }
  return "";
}

const char* const kUtf8Pieces[] = {"\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\xE2\x82\xAC",  // whole
                                   "\xC3",     "\xE6\x97",     "\xF0\x9F\x98",     "\x80",
                                   "\xBF\xBF", "\xED\xA0\x80"};  // broken

std::string DrawAnsiPiece(CaseDraws& draws) {
  switch (DrawBelow(draws, 12)) {
    case 0: return "\"";
    case 1: return "\\";
    case 2: return std::string(1, static_cast<char>(1 + DrawBelow(draws, 0x1F)));  // control byte
    case 3: return DrawDoubleByte(draws, 0x5C);
    case 4: return DrawDoubleByte(draws, 0x7C);
    case 5:
    case 6: return DrawDoubleByte(draws, 0);
    case 7: {
      unsigned char lead = DrawLeadByte(draws);
      return lead != 0 ? std::string(1, static_cast<char>(lead)) : "";
    }
    case 8: return kUtf8Pieces[DrawBelow(draws, sizeof kUtf8Pieces / sizeof kUtf8Pieces[0])];
    case 9: return std::string(1, static_cast<char>(0x80 + DrawBelow(draws, 0x80)));  // any high byte
    default: return std::string(1, static_cast<char>(0x20 + DrawBelow(draws, 0x5F)));  // printable ASCII
  }
}

std::wstring DrawWidePiece(CaseDraws& draws) {
  switch (DrawBelow(draws, 10)) {
    case 0: return L"\"";
    case 1: return L"\\";
    case 2: return std::wstring(1, static_cast<wchar_t>(1 + DrawBelow(draws, 0x1F)));
    case 3: {  // a character of the code page, whatever its bytes
      std::string ansi = DrawDoubleByte(draws, DrawOneIn(draws, 2) ? 0x5C : 0);
      wchar_t unit[2] = {};
      if (!ansi.empty() && MultiByteToWideChar(CP_ACP, 0, ansi.data(), 2, unit, 2) == 1)
        return std::wstring(1, unit[0]);
      return L"\u00e9";
    }
    case 4: return std::wstring(1, static_cast<wchar_t>(0x4E00 + DrawBelow(draws, 0x5000)));  // CJK
    case 5: return std::wstring(1, static_cast<wchar_t>(0xA0 + DrawBelow(draws, 0x2000)));
    case 6: return L"\xD83D\xDE00";  // a whole surrogate pair
    case 7: return std::wstring(1, static_cast<wchar_t>(DrawOneIn(draws, 2) ? 0xD800 : 0xDC00));  // a lone one
    default: return std::wstring(1, static_cast<wchar_t>(0x20 + DrawBelow(draws, 0x5F)));
  }
}

}  // namespace

CaseDraws StartCaseDraws(uint64_t caseNumber) {
  CaseDraws draws = {caseNumber * 0x9E3779B97F4A7C15ull ^ 0xD1B54A32D192ED03ull};
  NextDraw(draws);
  return draws;
}

uint64_t NextDraw(CaseDraws& draws) {
  uint64_t z = (draws.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t DrawBelow(CaseDraws& draws, uint64_t n) { return n == 0 ? 0 : NextDraw(draws) % n; }

bool DrawOneIn(CaseDraws& draws, uint64_t n) { return DrawBelow(draws, n) == 0; }

size_t DrawCount(CaseDraws& draws, size_t small, size_t bound, size_t far) {
  switch (DrawBelow(draws, 10)) {
    case 0: return 0;
    case 1: return bound;
    case 2: return bound + 1;
    case 3: return bound + DrawBelow(draws, far + 1);
    default: return DrawBelow(draws, small + 1);
  }
}

uint64_t DrawExtreme(CaseDraws& draws) {
  switch (DrawBelow(draws, 8)) {
    case 0: return 0;
    case 1: return 1;
    case 2: return UINT64_MAX;
    case 3: return 0xFFFFFFFFull;
    case 4: return 0x100000000ull;
    case 5: return 0x7FFFFFFFull + DrawBelow(draws, 3);
    default: return NextDraw(draws) >> DrawBelow(draws, 64);
  }
}

size_t DrawTextLength(CaseDraws& draws, size_t bound) {
  switch (DrawBelow(draws, 8)) {
    case 0: return 0;
    case 1: return (bound >= 2 ? bound - 2 : 0) + DrawBelow(draws, 5);  // about the bound
    case 2: return bound + DrawBelow(draws, 4 * bound);
    default: return 1 + DrawBelow(draws, 24);
  }
}

std::string DrawAnsiText(CaseDraws& draws, size_t bytes) {
  std::string text;
  // Some texts are of one kind of character only, so that the bound falls
  // on a character of that kind.
  bool plain = DrawOneIn(draws, 4);
  std::string only = DrawDoubleByte(draws, DrawOneIn(draws, 2) ? 0x5C : 0);
  while (text.size() < bytes) {
    if (plain) {
      text += only.empty() ? "x" : only;
      continue;
    }
    text += DrawAnsiPiece(draws);
  }
  return text;
}

std::wstring DrawWideText(CaseDraws& draws, size_t units) {
  std::wstring text;
  bool plain = DrawOneIn(draws, 4);
  std::wstring only = DrawWidePiece(draws);
  while (text.size() < units) text += plain ? only : DrawWidePiece(draws);
  return text;
}
