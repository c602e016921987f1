// Part of the third step of --redact: the computer's and the user's names
// found in a text.
#pragma once

#include <string>
#include <vector>

#include "text_find.h"

struct RedactedName {
  std::wstring folded;  // FoldedForNames of the name's MatchingView
  std::wstring placeholder;  // "[computer]" or "[user]"
  bool distinctive;  // IsDistinctiveName
  bool person;  // a user's name, which texts write with case endings
};

// A text as names are matched in it, each unit with the span of the
// original it stands for: full-width forms as their ASCII letters
// ("ｍａｒｉａ"), invisible format characters left out (a soft hyphen, a
// zero-width space, joiner or non-joiner, a word joiner: "Ma\u00ADria"),
// and percent-encoded characters decoded ("Maria%20Lopez").
struct MatchingView {
  std::wstring text;
  std::vector<size_t> from, to;  // empty when the view is the text itself
  size_t Start(size_t at) const { return from.empty() ? at : from[at]; }
  size_t End(size_t at) const { return to.empty() ? at : to[at - 1]; }  // `at` past a unit of the view
};
MatchingView MatchingViewOf(const std::wstring& text);

// A letter or digit of any script (the platform's character types).
bool IsWordCharacter(wchar_t c);

// The text folded unit by unit (so positions stay positions) such that two
// spellings Windows takes for one account name fold alike: Windows' simple
// upper case, as its case-insensitive comparison of names uses it, and the
// case pairs Wine's table lacks or a person writes either way: final sigma
// with sigma, the Greek capitals with tonos with their plain capitals, dotted
// capital I and dotless i with I, capital sharp s with sharp s; every space
// (no-break, figure, ideographic) is a space, the typographic apostrophe an
// apostrophe and the (non-breaking) hyphen a hyphen-minus.
std::wstring FoldedForNames(const std::wstring& text);

// A name that is unlikely to be a word of another text: not one of the
// names Windows and setup give by default nor a word of the stock texts
// ("Office", "Media", "Line", "Dell"), and three characters long at least
// (two when one of them is not ASCII).
bool IsDistinctiveName(const std::wstring& folded);

// A name that can serve as a pattern: not empty, and not received damaged
// (a '?' or U+FFFD where the code page could not carry a character).
bool IsWholeName(const std::wstring& name);

// Every place a name stands in `text` (see NameStandsAsWord in
// name_finder.cpp for the rule), as spans of the original text, the longer
// name first where two start alike.
void FindNames(const std::wstring& text, const std::vector<RedactedName>& names, std::vector<TextFind>* found);
