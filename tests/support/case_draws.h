// Draws of a numbered case: one case number always gives the same sequence
// of draws, whatever the compiler or its library (no std:: distributions),
// so a failing case is a reproducible one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct CaseDraws {
  uint64_t state;
};

// The draws of case `caseNumber`, each case apart from its neighbours.
CaseDraws StartCaseDraws(uint64_t caseNumber);

// The next 64 random bits (splitmix64).
uint64_t NextDraw(CaseDraws& draws);
// 0 to n - 1; 0 when n is 0.
uint64_t DrawBelow(CaseDraws& draws, uint64_t n);
bool DrawOneIn(CaseDraws& draws, uint64_t n);
// A count that is mostly small but reaches zero, the bound, one past it and
// far beyond it: the bounds of the code under test are where faults live.
size_t DrawCount(CaseDraws& draws, size_t small, size_t bound, size_t far);
// A number of the whole 64-bit range: zero, one, the maximum, the 32-bit
// edges, or any other.
uint64_t DrawExtreme(CaseDraws& draws);

// ANSI text of the active code page, of about `bytes` bytes: ASCII, quotes,
// backslashes, control bytes, double-byte characters of the code page (those
// whose trail byte is 0x5C or 0x7C among them), lone lead bytes and UTF-8
// sequences whole and broken. No NUL.
std::string DrawAnsiText(CaseDraws& draws, size_t bytes);
// UTF-16 text of about `units` units: the same mix, characters the code page
// has no form for, and surrogates paired and lone. No NUL.
std::wstring DrawWideText(CaseDraws& draws, size_t units);
// A text length for a field of `bound` bytes or units: empty, short, just
// inside, on or just past the bound, or far past it.
size_t DrawTextLength(CaseDraws& draws, size_t bound);
