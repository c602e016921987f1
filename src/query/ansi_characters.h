// Characters of the ANSI code page. In the double-byte code pages (932, 936,
// 949, 950) a character may be a lead byte and a trail byte, and a trail byte
// may be any byte from 0x40 up, 0x5C (the backslash) included; in UTF-8
// (65001) a character takes one to four bytes. A text is read character by
// character from its start, never byte by byte.
//
// What is not a character is read as a lead byte that nothing completes, one
// byte at a time: in the double-byte code pages a lead byte at the end of the
// text or before a byte that is no trail byte, and a lead byte before a trail
// byte that the code page leaves unassigned (85 40 in 932): the lead byte
// stands alone and the next byte is read on its own, so "85 40" reads as a
// lone lead byte and "@", where the platform's plain conversion would give
// its default character. Such pairs come only from raw bytes (the processor's
// brand string), never from a text the platform converted. In UTF-8, every
// byte of a sequence that is incomplete or ill-formed (a continuation byte
// without its lead, an overlong form, a surrogate, a lead byte above U+10FFFF)
// is read as such a lone byte.
#pragma once

#include <cstddef>

// Whether the ANSI code page of the process is UTF-8 (65001).
bool AnsiCodePageIsUtf8();

// The bytes the character that starts at `text` takes: 1 for a character of
// one byte, 2 to 4 for a character of more (2 at most in the double-byte code
// pages), 0 for a byte that starts no character (see above; the end of the
// text included). `text` points at a byte other than the terminator.
int AnsiCharacterSize(const char* text);

// The length of the longest start of `text`, up to its terminator, that has
// at most `room` bytes and ends at a character boundary, found by walking
// from the start. Reads at most room + 1 bytes. A byte that starts no
// character counts as a byte of its own.
size_t AnsiFitLength(const char* text, size_t room);

// Terminates the text that the platform put into `buffer` (`size` bytes,
// terminated or not) at its end or at the last character boundary that
// leaves room for the terminator, and then after its last whole character:
// a broken last character is left out, and a text without a whole character
// becomes empty.
void TerminateAnsiText(char* buffer, size_t size);
