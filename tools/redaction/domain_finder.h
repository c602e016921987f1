// Part of the third step of --redact: the machine's DNS domain
// ("lopez.example" of maria-pc.lopez.example) where it stands in a text as
// a name's last labels: "printsrv.lopez.example", "\\fs01.lopez.example\Scan".
#pragma once

#include <string>
#include <vector>

#include "text_find.h"

// A domain that names an organisation: two labels at least, and more than a
// public suffix ("example", "com", "local", "co.uk" and "home.arpa" are no
// domain of anyone's).
bool IsDomainOfItsOwn(const std::wstring& domain);

// Every place `domain` (FoldedForNames of it) stands in `text`, read as names
// are (MatchingViewOf: full width, percent-encoded, invisible characters
// inside), as whole labels: no letter, digit or hyphen touches either end, a dot may
// ("printsrv.lopez.example", "user@lopez.example", and "lopez.example.com",
// where its labels name the organisation as well).
void FindDomain(const std::wstring& text, const std::wstring& domain, const std::wstring& placeholder,
                std::vector<TextFind>* found);
