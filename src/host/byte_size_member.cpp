#include "host/byte_size_member.h"

#include "cJSON.h"
#include "query/text_helpers.h"

void AddByteSizeString(cJSON* object, const char* key, double bytes) {
  char text[kByteSizeTextSize];
  cJSON_AddStringToObject(object, key, FormatByteSize(text, bytes));
}
