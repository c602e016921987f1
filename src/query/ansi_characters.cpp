#include "query/ansi_characters.h"

#include <windows.h>

// Like the conversions of text_helpers.cpp, this asks the platform directly:
// the code page's tables are no machine state for a seam to fake.
int AnsiCharacterSize(const char* text) {
  BYTE lead = static_cast<BYTE>(text[0]);
  // Lead bytes of every double-byte code page lie from 0x81 up.
  if (lead < 0x81 || !IsDBCSLeadByte(lead)) return 1;
  if (text[1] == '\0') return 0;
  // The platform's conversion takes a lead byte and whatever byte follows as
  // one character, so only a pair it knows as a character is one.
  wchar_t unit[2];
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, 2, unit, 2) == 1 ? 2 : 0;
}

size_t AnsiFitLength(const char* text, size_t room) {
  size_t length = 0;
  while (length < room && text[length] != '\0') {
    int size = AnsiCharacterSize(text + length);
    size_t width = size == 2 ? 2 : 1;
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
  size_t end = 0;
  for (size_t i = 0; i < length;) {
    int characterSize = AnsiCharacterSize(buffer + i);
    if (characterSize != 0) end = i + characterSize;
    i += characterSize != 0 ? characterSize : 1;
  }
  buffer[end] = '\0';
}
