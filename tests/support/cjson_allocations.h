// cJSON's allocations under the fault machinery, for out-of-memory sweeps:
// each allocation is a call of the operation "cJSON_malloc" (fail it with
// fakes::FailOperation) and is outstanding as a "cjson" until it is freed.
#pragma once

namespace fakes {

// Routes cJSON's allocations through the counter for the object's lifetime.
class CountedCjsonAllocations {
 public:
  CountedCjsonAllocations();
  ~CountedCjsonAllocations();
  CountedCjsonAllocations(const CountedCjsonAllocations&) = delete;
  CountedCjsonAllocations& operator=(const CountedCjsonAllocations&) = delete;
};

}  // namespace fakes
