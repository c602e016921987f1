#include "devclass/class_entry.h"

#include "cJSON.h"
#include "devclass/devclass_platform.h"
#include "query/text_helpers.h"

namespace {

// Room StringFromGUID2 is given; the text takes 39 units with its terminator.
constexpr int kGuidTextUnits = 48;

}  // namespace

cJSON* AddClassEntry(cJSON* section, const char* className, const char* description, const GUID* classGuid) {
  if (section == nullptr || className == nullptr || description == nullptr || classGuid == nullptr) return nullptr;
  cJSON* entry = cJSON_CreateObject();
  if (entry == nullptr) return nullptr;
  cJSON_AddItemToObject(entry, "class", cJSON_CreateString(className));
  cJSON_AddItemToObject(entry, "desc", cJSON_CreateString(description));

  wchar_t guidText[kGuidTextUnits];
  cJSON* list = nullptr;
  if (devclass_platform::StringFromGUID2(*classGuid, guidText, kGuidTextUnits) == 0 ||
      (list = cJSON_CreateArray()) == nullptr) {
    cJSON_Delete(entry);
    return nullptr;
  }
  AddAnsiStringFromWide(entry, "guid", guidText);
  cJSON_AddItemToObject(entry, "list", list);
  // The entry joins the section only once it is complete but for its names.
  cJSON_AddItemToArray(section, entry);
  return list;
}
