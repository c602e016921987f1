// The machine's processor count: every active processor of every group.
#pragma once

#include <windows.h>

// ALL_PROCESSOR_GROUPS, which the XP headers of the 32-bit build lack.
constexpr WORD kAllProcessorGroups = 0xFFFF;

// GetActiveProcessorCount(ALL_PROCESSOR_GROUPS) where the system has it
// (Windows 7 on), and GetNativeSystemInfo's count, which under WOW64 is the
// machine's rather than the 32 of the emulation: the larger of the two, at
// least 1. GetSystemInfo would count the current group only (at most 64)
// and at most 32 under WOW64.
DWORD CountActiveProcessors();
