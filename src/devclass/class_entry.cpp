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
  // The cJSON_Add*ToObject helpers free the item when the key cannot be copied.
  cJSON_AddStringToObject(entry, "class", className);
  cJSON_AddStringToObject(entry, "desc", description);

  wchar_t guidText[kGuidTextUnits];
  if (devclass_platform::StringFromGUID2(*classGuid, guidText, kGuidTextUnits) == 0) {
    cJSON_Delete(entry);
    return nullptr;
  }
  AddAnsiStringFromWide(entry, "guid", guidText);
  // Without its list the entry could hold no device name: the class is skipped.
  cJSON* list = cJSON_AddArrayToObject(entry, "list");
  if (list == nullptr) {
    cJSON_Delete(entry);
    return nullptr;
  }
  // The entry joins the section only once it is complete but for its names.
  cJSON_AddItemToArray(section, entry);
  return list;
}
