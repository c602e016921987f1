#include "media/wave_endpoints.h"

#include <mmsystem.h>

#include <cwchar>

#include "media/audio_device_windows_core.h"
#include "media/media_platform.h"

namespace {

// The system-intercepted messages of mmddk.h (DRV_RESERVED + 17 and + 18),
// which the mingw-w64 headers lack. Handled from Windows Vista on.
constexpr UINT kQueryFunctionInstanceId = DRV_RESERVED + 17;
constexpr UINT kQueryFunctionInstanceIdSize = DRV_RESERVED + 18;
static_assert(kQueryFunctionInstanceId == 0x811 && kQueryFunctionInstanceIdSize == 0x812, "mmddk.h values");

MMRESULT WaveMessage(WaveFlow flow, UINT device, UINT message, DWORD_PTR first, DWORD_PTR second) {
  if (flow == WaveFlow::kOut)
    return media_platform::waveOutMessage(reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(device)), message, first,
                                          second);
  return media_platform::waveInMessage(reinterpret_cast<HWAVEIN>(static_cast<UINT_PTR>(device)), message, first,
                                       second);
}

// The endpoint ID that wave device `device` tells, into `id`: true, or false
// when it cannot be asked (the message fails, or the size it gives is none,
// odd or beyond the endpoint texts' bound).
bool WaveDeviceEndpointId(WaveFlow flow, UINT device, wchar_t (&id)[kEndpointTextUnits]) {
  // Windows writes a ULONG here, Wine's 64-bit winmm a whole ULONG_PTR:
  // starting from zero reads both right.
  ULONG_PTR bytes = 0;
  if (WaveMessage(flow, device, kQueryFunctionInstanceIdSize, reinterpret_cast<DWORD_PTR>(&bytes), 0) !=
      MMSYSERR_NOERROR)
    return false;
  if (bytes < sizeof(wchar_t) || bytes % sizeof(wchar_t) != 0 || bytes > sizeof id) return false;
  wmemset(id, L'\0', kEndpointTextUnits);
  if (WaveMessage(flow, device, kQueryFunctionInstanceId, reinterpret_cast<DWORD_PTR>(id), bytes) != MMSYSERR_NOERROR)
    return false;
  id[kEndpointTextUnits - 1] = L'\0';
  return true;
}

}  // namespace

UINT WaveDeviceOfEndpoint(WaveFlow flow, const wchar_t* endpointId, UINT endpointIndex, UINT waveDevices) {
  wchar_t id[kEndpointTextUnits];
  if (endpointId != nullptr)
    for (UINT device = 0; device < waveDevices; ++device)
      if (WaveDeviceEndpointId(flow, device, id) && wcscmp(id, endpointId) == 0) return device;
  // Where no ID can be asked the index is all there is to go by: the pairing
  // of old, right wherever both lists come in the same order.
  if (endpointId == nullptr || endpointIndex >= waveDevices || !WaveDeviceEndpointId(flow, endpointIndex, id))
    return endpointIndex;
  return kNoWaveDevice;
}
