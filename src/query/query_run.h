// One call of the inventory: log block, section containers, collectors in
// their order, printing and the UTF-16 result.
#pragma once

#include <ctime>

#include "query/status.h"

struct cJSON;

// Size of the result buffer in UTF-16 units, terminator included.
// The viewer checks a report's length against it: REPORT_MAX_UNITS in viewer/src/shape.js.
constexpr int kResultBufferUnits = 153600;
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
