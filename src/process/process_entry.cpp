#include "process/process_entry.h"

#include "process/process_platform.h"

bool AppendProcessEntry(ProcessList* list, const ProcessEntry& entry) {
  if (list->count == list->capacity) {
    size_t capacity = list->capacity == 0 ? kFirstProcessListCapacity : 2 * list->capacity;
    SIZE_T bytes = capacity * sizeof(ProcessEntry);
    void* grown = list->entries == nullptr ? process_platform::HeapAlloc(bytes)
                                           : process_platform::HeapReAlloc(list->entries, bytes);
    if (grown == nullptr) return false;
    list->entries = static_cast<ProcessEntry*>(grown);
    list->capacity = capacity;
  }
  list->entries[list->count++] = entry;
  return true;
}

void FreeProcessList(ProcessList* list) {
  if (list->entries != nullptr) process_platform::HeapFree(list->entries);
  *list = ProcessList{};
}
