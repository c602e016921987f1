// The video memory figures: DirectDraw's, or the adapter's 64-bit figures
// where the system tells them.
#include <ddraw.h>

#include "media/adapter_video_memory.h"
#include "media/display_memory.h"
#include "media/media_platform.h"
#include "query/status.h"

static_assert(sizeof(DDCAPS) == 380, "DDCAPS of the DirectX 7 headers");

namespace {

constexpr CLSID kDirectDrawClass = {0xD7B70EE0, 0x4340, 0x11CF, {0xB0, 0x63, 0x00, 0x20, 0xAF, 0xC2, 0xCD, 0x35}};
constexpr IID kDirectDraw2Interface = {0xB3A6F3E0, 0x2B43, 0x11CF, {0xA2, 0xDE, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
constexpr DWORD kLocalVideoMemory = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
static_assert(kLocalVideoMemory == 0x10004000, "local video memory surface caps");

// Creates, initialises and queries the DirectDraw object, which `directDraw`
// holds for the caller to release on every path. Figures whose query fails
// stay at the zero they start from.
int QueryDirectDraw(IDirectDraw2** directDraw, DWORD* total, DWORD* local) {
  if (FAILED(media_platform::CoCreateInstance(kDirectDrawClass, nullptr, CLSCTX_ALL, kDirectDraw2Interface,
                                              reinterpret_cast<void**>(directDraw))) ||
      *directDraw == nullptr)
    return kFailed;
  if (FAILED((*directDraw)->Initialize(nullptr))) return kFailed;
  DDCAPS caps = {};
  caps.dwSize = sizeof caps;
  (*directDraw)->GetCaps(&caps, nullptr);
  *total = caps.dwVidMemTotal;
  DDSCAPS surfaceCaps = {};
  surfaceCaps.dwCaps = kLocalVideoMemory;
  DWORD freeBytes = 0;  // not reported
  (*directDraw)->GetAvailableVidMem(&surfaceCaps, local, &freeBytes);
  return 0;
}

// Releases the object at most once, even when Release itself throws.
void ReleaseDirectDraw(IDirectDraw2** directDraw) {
  IDirectDraw2* object = *directDraw;
  *directDraw = nullptr;
  if (object != nullptr) object->Release();
}

constexpr int kThrown = 1;

}  // namespace

int GetDisplayMemory(uint64_t* totalBytes, uint64_t* localBytes) {
  // Even "already initialised" (S_FALSE) is to be undone once.
  bool comInitialised = SUCCEEDED(media_platform::CoInitialize(nullptr));
  IDirectDraw2* directDraw = nullptr;
  DWORD total = 0, local = 0;
  int status = -1;
  try {
    status = QueryDirectDraw(&directDraw, &total, &local);
    ReleaseDirectDraw(&directDraw);
  } catch (...) {
    // Nothing is stored, yet the query counts as answered: both figures 0.
    status = kThrown;
    try {
      ReleaseDirectDraw(&directDraw);
    } catch (...) {}
  }
  if (comInitialised) media_platform::CoUninitialize();
  // DirectDraw's figures are 32-bit: every adapter of 4 GiB or more reads
  // at most 4 GiB there. Where the system tells the true figures they win.
  uint64_t wideTotal = 0, wideDedicated = 0;
  if (QueryAdapterVideoMemory(&wideTotal, &wideDedicated) == 0) {
    *totalBytes = wideTotal;
    *localBytes = wideDedicated;
    return 0;
  }
  if (IsFailure(status)) return kFailed;
  if (status == 0) {
    *totalBytes = total;
    *localBytes = local;
  }
  return 0;
}
