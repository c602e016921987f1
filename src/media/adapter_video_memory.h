// The video memory of the primary display adapter in 64-bit figures, where
// the system tells them: DXGI's adapter description (Vista and later) in the
// 64-bit build, whose fields are pointer-sized; in the 32-bit build, where
// they are 32-bit, DXCore's properties of the same adapter (Windows 10 build
// 18936 and later). dxgi.dll and dxcore.dll come from the system folder.
#pragma once

#include <cstdint>

// The adapter's total memory (dedicated video, dedicated system and shared
// system memory) and its dedicated video memory in bytes: 0, or -1 with the
// outputs untouched when no such source answers.
int QueryAdapterVideoMemory(uint64_t* totalBytes, uint64_t* dedicatedBytes);
