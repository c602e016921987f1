// The display adapter's video memory, for the "mem" of "displayCard".
#pragma once

#include <cstdint>

// The total and local video memory in bytes: the adapter's 64-bit figures
// where the system tells them (QueryAdapterVideoMemory), else DirectDraw's
// 32-bit ones. 0, or -1 with the outputs untouched.
int GetDisplayMemory(uint64_t* totalBytes, uint64_t* localBytes);
