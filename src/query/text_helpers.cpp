#include "query/text_helpers.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "cJSON.h"
#include "query/number_text.h"

char* FormatByteSize(char (&buffer)[kByteSizeTextSize], double bytes) {
  const double kKB = 1024.0, kMB = 1048576.0, kGB = 1073741824.0;
  // "%.0f B", "%.2f KB", "%.2f MB" and "%.2f GB" as the C locale writes
  // them: the host's locale is not the report's.
  double shown = bytes;
  int decimals = 2;
  const char* unit = " GB";
  if (bytes < kKB) {
    decimals = 0;
    unit = " B";
  } else if (bytes < kMB) {
    shown = bytes / kKB;
    unit = " KB";
  } else if (bytes < kGB) {
    shown = bytes / kMB;
    unit = " MB";
  } else {
    shown = bytes / kGB;
  }
  size_t length = FormatFixed(buffer, kByteSizeTextSize, shown, decimals);
  for (const char* u = unit; *u != '\0' && length < kByteSizeTextSize - 1; ++u) buffer[length++] = *u;
  buffer[length] = '\0';
  return buffer;
}

void AddByteSizeString(cJSON* object, const char* key, double bytes) {
  char text[kByteSizeTextSize];
  cJSON_AddStringToObject(object, key, FormatByteSize(text, bytes));
}

namespace {

int AnsiBytesNeeded(const wchar_t* source, int units) {
  return WideCharToMultiByte(CP_ACP, 0, source, units, nullptr, 0, nullptr, nullptr);
}

}  // namespace

char* WideToAnsi(char* destination, const wchar_t* source, int size) {
  if (destination == nullptr || source == nullptr || size <= 0) return destination;
  int len = static_cast<int>(wcslen(source));
  if (len == 0) return destination;
  int need = AnsiBytesNeeded(source, len);
  // Leave a byte for the terminator; drop whole characters from the end until
  // the rest fits (a code page may need more than two bytes a unit).
  while (len > 0 && need > size - 1) {
    --len;
    if (len > 0 && IS_LOW_SURROGATE(source[len]) && IS_HIGH_SURROGATE(source[len - 1])) --len;
    need = len > 0 ? AnsiBytesNeeded(source, len) : 0;
  }
  // A failed size query leaves need at 0; converting with an output size of 0
  // would only report a size, and the terminator would land past the buffer.
  if (len == 0 || need <= 0) {
    destination[0] = '\0';
    return destination;
  }
  int written = WideCharToMultiByte(CP_ACP, 0, source, len, destination, need, nullptr, nullptr);
  if (written < 0) written = 0;
  destination[written] = '\0';
  return destination;
}

namespace {

// Measure what the conversion needs, allocate that and a terminator zeroed,
// convert: in UTF-8 a unit may take three bytes, so the whole text survives
// in every code page.
char* NewAnsiCopy(const wchar_t* text) {
  if (text == nullptr) return nullptr;
  int len = static_cast<int>(wcslen(text));
  int need = len > 0 ? AnsiBytesNeeded(text, len) : 0;
  size_t size = static_cast<size_t>(need > 0 ? need : 0) + 1;
  char* buffer = static_cast<char*>(calloc(size, 1));
  if (buffer == nullptr) return nullptr;
  WideToAnsi(buffer, text, static_cast<int>(size));
  return buffer;
}

}  // namespace

void AddAnsiStringFromWide(cJSON* object, const char* key, const wchar_t* text) {
  char* ansi = NewAnsiCopy(text);
  if (ansi == nullptr) return;
  // Unlike cJSON_AddItemToObject, this frees the item when the key cannot be copied.
  cJSON_AddStringToObject(object, key, ansi);
  free(ansi);
}
