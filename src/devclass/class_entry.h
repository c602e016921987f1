// One entry of the "devices" section.
#pragma once

#include <windows.h>

struct cJSON;

// Builds {"class", "desc", "guid", "list": []}, appends it to `section` and
// returns its empty "list"; returns null and appends nothing when an argument
// is missing, the GUID cannot be written as text or memory runs out.
cJSON* AddClassEntry(cJSON* section, const char* className, const char* description, const GUID* classGuid);
