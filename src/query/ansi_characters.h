// Characters of the ANSI code page. In the double-byte code pages (932, 936,
// 949, 950) a character may be a lead byte and a trail byte, and a trail byte
// may be any byte from 0x40 up, 0x5C (the backslash) included: a text is
// read character by character from its start, never byte by byte.
#pragma once

#include <cstddef>

// The bytes the character that starts at `text` takes: 1 for a character of
// one byte, 2 for a lead byte and its trail byte, 0 for a lead byte that no
// trail byte completes to a character (the end of the text included).
// `text` points at a byte other than the terminator.
int AnsiCharacterSize(const char* text);

// The length of the longest start of `text`, up to its terminator, that has
// at most `room` bytes and ends at a character boundary, found by walking
// from the start. Reads at most room + 1 bytes. A lead byte that nothing
// completes counts as a byte of its own.
size_t AnsiFitLength(const char* text, size_t room);

// Terminates the text that the platform put into `buffer` (`size` bytes,
// terminated or not) at its end or at the last character boundary that
// leaves room for the terminator, and then after its last whole character:
// a broken last character is left out, and a text without a whole character
// becomes empty.
void TerminateAnsiText(char* buffer, size_t size);
