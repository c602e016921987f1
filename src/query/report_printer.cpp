#include "query/report_printer.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "cJSON.h"
#include "query/ansi_characters.h"
#include "query/json_escape.h"
#include "query/number_text.h"
#include "query/query_platform.h"

namespace {

// A growing byte buffer that turns into a null result once memory runs out.
struct TextBuffer {
  char* data = nullptr;
  size_t length = 0;
  size_t capacity = 0;
  bool failed = false;
};

bool Reserve(TextBuffer& out, size_t extra) {
  if (out.failed) return false;
  if (out.length + extra + 1 <= out.capacity) return true;
  size_t capacity = out.capacity ? out.capacity : 4096;
  while (capacity < out.length + extra + 1) capacity *= 2;
  char* grown = static_cast<char*>(query_platform::realloc(out.data, capacity));
  if (grown == nullptr) {
    out.failed = true;
    return false;
  }
  out.data = grown;
  out.capacity = capacity;
  return true;
}

void Append(TextBuffer& out, const char* text, size_t length) {
  if (!Reserve(out, length)) return;
  memcpy(out.data + out.length, text, length);
  out.length += length;
}

void Append(TextBuffer& out, const char* text) { Append(out, text, strlen(text)); }

void AppendChar(TextBuffer& out, char c) { Append(out, &c, 1); }

void AppendTabs(TextBuffer& out, int count) {
  for (int i = 0; i < count; ++i) AppendChar(out, '\t');
}

// Escapes characters, not bytes: the trail byte of a double-byte character
// is copied with its lead byte whatever its value, and so are the bytes of a
// UTF-8 character. A byte that starts no character (a lead byte that no trail
// byte completes, a byte of an incomplete or ill-formed UTF-8 sequence) is
// left out, since the conversion to UTF-16 would take the next byte, the
// closing quote included, as its trail, or turn it into U+FFFD.
void AppendString(TextBuffer& out, const char* text) {
  AppendChar(out, '"');
  for (const char* p = text ? text : ""; *p != '\0';) {
    int size = AnsiCharacterSize(p);
    if (size >= 2) {
      Append(out, p, static_cast<size_t>(size));
      p += size;
      continue;
    }
    if (size == 0) {
      ++p;
      continue;
    }
    unsigned char byte = static_cast<unsigned char>(*p++);
    char escaped[7];
    const int length = JsonEscape(byte, escaped);
    if (length > 0) Append(out, escaped, static_cast<size_t>(length));
    else AppendChar(out, static_cast<char>(byte));
  }
  AppendChar(out, '"');
}

void AppendItem(TextBuffer& out, const cJSON* item, int depth);

void AppendObject(TextBuffer& out, const cJSON* object, int depth) {
  Append(out, "{\n");
  for (const cJSON* member = object->child; member != nullptr; member = member->next) {
    AppendTabs(out, depth + 1);
    AppendString(out, member->string);
    Append(out, ":\t");
    AppendItem(out, member, depth + 1);
    if (member->next != nullptr) AppendChar(out, ',');
    AppendChar(out, '\n');
  }
  AppendTabs(out, depth);
  AppendChar(out, '}');
}

void AppendArray(TextBuffer& out, const cJSON* array, int depth) {
  AppendChar(out, '[');
  for (const cJSON* element = array->child; element != nullptr; element = element->next) {
    AppendItem(out, element, depth + 1);
    if (element->next != nullptr) Append(out, ", ");
  }
  AppendChar(out, ']');
}

void AppendItem(TextBuffer& out, const cJSON* item, int depth) {
  switch (item->type & 0xFF) {
    case cJSON_Object: AppendObject(out, item, depth); break;
    case cJSON_Array: AppendArray(out, item, depth); break;
    case cJSON_String: AppendString(out, item->valuestring); break;
    case cJSON_Number: {
      char number[400];
      FormatReportNumber(number, sizeof number, item->valuedouble);
      Append(out, number);
      break;
    }
    case cJSON_True: Append(out, "true"); break;
    case cJSON_False: Append(out, "false"); break;
    default: Append(out, "null"); break;
  }
}

}  // namespace

void FormatReportNumber(char* out, int size, double value) {
  if (out == nullptr || size <= 0) return;
  const size_t room = static_cast<size_t>(size);
  // The integer beside the double is the double truncated toward zero; it is
  // only meaningful inside the 32-bit range. Written as "%d", "%.0f", "%e"
  // and "%f" write them under the C locale, whatever the host's locale.
  bool inIntRange = value >= -2147483648.0 && value <= 2147483647.0;
  if (inIntRange && fabs(static_cast<double>(static_cast<int>(value)) - value) <= DBL_EPSILON) {
    FormatFixed(out, room, static_cast<double>(static_cast<int>(value)), 0);
  } else if (fabs(floor(value) - value) <= DBL_EPSILON) {
    FormatFixed(out, room, value, 0);
  } else if (fabs(value) < 1.0e-6 || fabs(value) > 1.0e9) {
    FormatExponent(out, room, value);
  } else {
    FormatFixed(out, room, value, 6);
  }
}

char* PrintReport(const cJSON* root) { return PrintReportItem(root, 0); }

char* PrintReportItem(const cJSON* item, int depth) {
  if (item == nullptr) return nullptr;
  TextBuffer out;
  AppendItem(out, item, depth);
  if (!Reserve(out, 0)) {
    query_platform::free(out.data);
    return nullptr;
  }
  out.data[out.length] = '\0';
  return out.data;
}

void FreeReportText(char* text) { query_platform::free(text); }
