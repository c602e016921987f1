// Part of the third step of --redact: the computer's and the user's names
// found in a text.
#pragma once

#include <string>
#include <vector>

#include "text_find.h"

struct RedactedName {
  std::wstring folded;       // FoldedForNames of the name
  std::wstring placeholder;  // "[computer]" or "[user]"
  bool distinctive;          // IsDistinctiveName
};

// The text folded unit by unit (so positions stay positions) such that two
// spellings Windows takes for one account name fold alike: Windows' simple
// upper case, as its case-insensitive comparison of names uses it, and the
// case pairs Wine's table lacks or a person writes either way: final sigma
// with sigma, the Greek capitals with tonos with their plain capitals, dotted
// capital I and dotless i with I, capital sharp s with sharp s; every space
// (no-break, figure, ideographic) is a space.
std::wstring FoldedForNames(const std::wstring& text);

// A name that is unlikely to be a word of another text: not one of the
// names Windows and setup give by default, and three characters long at
// least (two when one of them is not ASCII).
bool IsDistinctiveName(const std::wstring& folded);

// A name that can serve as a pattern: not empty, and not received damaged
// (a '?' or U+FFFD where the code page could not carry a character).
bool IsWholeName(const std::wstring& name);

// Every place a name stands in `text` (see NameStandsAsWord in
// name_finder.cpp for the rule), the longer name first where two start alike.
void FindNames(const std::wstring& text, const std::vector<RedactedName>& names, std::vector<TextFind>* found);
