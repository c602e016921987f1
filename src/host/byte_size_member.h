// A member holding a byte count as FormatByteSize text.
#pragma once

struct cJSON;

void AddByteSizeString(cJSON* object, const char* key, double bytes);
