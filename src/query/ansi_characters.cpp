#include "query/ansi_characters.h"

#include <windows.h>

#include <cstdint>

namespace {

// A well-formed UTF-8 sequence (RFC 3629): its size, 0 when the bytes that
// can be read show that it is incomplete or ill-formed. Reads at most
// `available` bytes and never past a terminator; a sequence longer than what
// can be read is given its full size, which the caller finds does not fit.
int Utf8SequenceSize(const unsigned char* text, size_t available) {
  unsigned char lead = text[0];
  if (lead < 0x80) return 1;
  int size = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;  // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;  // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;  // a continuation byte without its lead, C0, C1, F5 to FF
  }
  for (int i = 1; i < size; ++i) {
    if (static_cast<size_t>(i) >= available) return size;
    unsigned char byte = text[i];
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return 0;
  }
  return size;
}

// A character of a single-byte or double-byte code page (a single-byte one
// has no lead bytes). Like the conversions of text_helpers.cpp, this asks
// the platform directly: the code page's tables are no machine state for a
// seam to fake.
int CodePageCharacterSize(const char* text) {
  BYTE lead = static_cast<BYTE>(text[0]);
  // Lead bytes of every double-byte code page lie from 0x81 up.
  if (lead < 0x81 || !IsDBCSLeadByte(lead)) return 1;
  if (text[1] == '\0') return 0;
  // The platform's conversion takes a lead byte and whatever byte follows as
  // one character, so only a pair it knows as a character is one.
  wchar_t unit[2];
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, 2, unit, 2) == 1 ? 2 : 0;
}

// `available` bytes from `text` may be read (at least 2 while the walk is
// inside its room); `utf8` is AnsiCodePageIsUtf8(), asked once a walk.
int CharacterSize(const char* text, size_t available, bool utf8) {
  if (utf8) return Utf8SequenceSize(reinterpret_cast<const unsigned char*>(text), available);
  return CodePageCharacterSize(text);
}

}  // namespace

bool AnsiCodePageIsUtf8() { return GetACP() == CP_UTF8; }

int AnsiCharacterSize(const char* text) { return CharacterSize(text, SIZE_MAX, AnsiCodePageIsUtf8()); }

size_t AnsiFitLength(const char* text, size_t room) {
  const bool utf8 = AnsiCodePageIsUtf8();
  size_t length = 0;
  while (length < room && text[length] != '\0') {
    int size = CharacterSize(text + length, room + 1 - length, utf8);
    size_t width = size >= 2 ? static_cast<size_t>(size) : 1;
    if (length + width > room) break;
    length += width;
  }
  return length;
}

void TerminateAnsiText(char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return;
  size_t length = AnsiFitLength(buffer, size - 1);
  buffer[length] = '\0';
  // The text ends with its last whole character: the bytes after it start
  // none and the report would leave them out, so a text of such bytes alone
  // is empty, as the callers' test for "no text" takes it.
  const bool utf8 = AnsiCodePageIsUtf8();
  size_t end = 0;
  for (size_t i = 0; i < length;) {
    int characterSize = CharacterSize(buffer + i, SIZE_MAX, utf8);
    if (characterSize != 0) end = i + characterSize;
    i += characterSize != 0 ? characterSize : 1;
  }
  buffer[end] = '\0';
}
