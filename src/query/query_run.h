// One call of the inventory: log block, section containers, collectors in
// their order, printing and the UTF-16 result.
#pragma once

#include <ctime>

#include "query/result_buffer_size.h"
#include "query/status.h"

struct cJSON;

// The UTF-16 text every call returns, terminated.
extern wchar_t ResultBuffer[kResultBufferUnits];

// A collector fills the container it is given and returns its status; the
// section is dropped on any negative one (query/status.h).
using SectionCollector = int (*)(cJSON* container);
using DeviceClassCollector = int (*)(cJSON* devices, clock_t queryStart);

struct CollectorSet {
  SectionCollector media;
  SectionCollector process;
  SectionCollector coreDevice;
  SectionCollector system;
  SectionCollector net;  // given the "networkCard" object inside "net"
  DeviceClassCollector devices;
};

// Runs one call with the given collectors and returns ResultBuffer.
const wchar_t* RunQuery(const CollectorSet& collectors);

// Converts the printed text into ResultBuffer (a null text gives an empty
// result); returns the units the text needed, terminator included.
int StoreResult(const char* text);
