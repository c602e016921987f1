#include "cjson_allocations.h"

#include <cstdlib>

#include "cJSON.h"
#include "fault_injection.h"

namespace fakes {
namespace {

void* CountedMalloc(size_t size) {
  if (ShouldFail("cJSON_malloc")) return nullptr;
  void* block = malloc(size);
  if (block != nullptr) Acquired("cjson");
  return block;
}

void CountedFree(void* block) {
  if (block != nullptr) Released("cjson");
  free(block);
}

}  // namespace

CountedCjsonAllocations::CountedCjsonAllocations() {
  cJSON_Hooks hooks = {CountedMalloc, CountedFree};
  cJSON_InitHooks(&hooks);
}

CountedCjsonAllocations::~CountedCjsonAllocations() { cJSON_InitHooks(nullptr); }

}  // namespace fakes
