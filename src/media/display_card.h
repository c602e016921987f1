// The "displayCard" part of the media section: adapter names and video memory.
#pragma once

#include <cstdint>

struct cJSON;

// Room for one adapter name: 999 characters and the terminator.
constexpr int kAdapterNameSize = 1000;
// The adapters listed at most.
constexpr int kMaxDisplayAdapters = 10;

// "info" (the names of the present display adapters, up to the first index
// without one), "count" and "mem". 0, or -1 when "info" cannot be created.
int GetDisplayCardInfo(cJSON* displayCard);

// The name of the present "Display" device at `index`, looked up afresh:
// 0 when read, or a reason of GetClassDeviceName. On every failure `name`
// holds the empty text.
int ReadDisplayAdapterName(uint32_t index, char (&name)[kAdapterNameSize]);

// Adds "mem" with "totalMemory" and "dedicateMemory" ("Unknown" when the
// video memory cannot be queried); without "mem" nothing is queried.
void AddDisplayMemory(cJSON* displayCard);
