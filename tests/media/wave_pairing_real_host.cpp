// Pairs each active audio endpoint with its wave device on the real platform
// and prints what the pairing saw, for tests/library/test_media.py:
//   wave <out|in> <number> <told|refused> <name of the wave device>
//   endpoint <render|capture> <index> <wave number or -> <friendly name>
// (UTF-8 texts; "told" when the device answers the endpoint ID messages.)
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>

#include "media/audio_device_windows_core.h"
#include "media/media_platform.h"
#include "media/wave_endpoints.h"

namespace {

void PrintUtf8(const wchar_t* text) {
  char utf8[4 * kEndpointTextUnits] = {};
  media_platform::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  printf("%s", utf8);
}

void ListWaveDevices(WaveFlow flow) {
  UINT count = flow == WaveFlow::kOut ? media_platform::waveOutGetNumDevs() : media_platform::waveInGetNumDevs();
  for (UINT device = 0; device < count; ++device) {
    wchar_t name[MAXPNAMELEN + 1] = {};
    if (flow == WaveFlow::kOut) {
      WAVEOUTCAPSW caps = {};
      if (media_platform::waveOutGetDevCapsW(device, &caps, sizeof caps) == MMSYSERR_NOERROR)
        wcsncpy(name, caps.szPname, MAXPNAMELEN);
    } else {
      WAVEINCAPSW caps = {};
      if (media_platform::waveInGetDevCapsW(device, &caps, sizeof caps) == MMSYSERR_NOERROR)
        wcsncpy(name, caps.szPname, MAXPNAMELEN);
    }
    ULONG_PTR bytes = 0;
    MMRESULT told = flow == WaveFlow::kOut
                        ? media_platform::waveOutMessage(reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(device)),
                                                         DRV_RESERVED + 18, reinterpret_cast<DWORD_PTR>(&bytes), 0)
                        : media_platform::waveInMessage(reinterpret_cast<HWAVEIN>(static_cast<UINT_PTR>(device)),
                                                        DRV_RESERVED + 18, reinterpret_cast<DWORD_PTR>(&bytes), 0);
    printf("wave %s %u %s ", flow == WaveFlow::kOut ? "out" : "in", device,
           told == MMSYSERR_NOERROR && bytes > 0 ? "told" : "refused");
    PrintUtf8(name);
    printf("\n");
  }
}

void ListEndpoints(AudioDeviceWindowsCore& audio, EDataFlow flow) {
  int16_t count = flow == eRender ? audio.PlayoutDevices() : audio.RecordingDevices();
  WaveFlow waveFlow = flow == eRender ? WaveFlow::kOut : WaveFlow::kIn;
  UINT waveDevices = flow == eRender ? media_platform::waveOutGetNumDevs() : media_platform::waveInGetNumDevs();
  for (int16_t index = 0; index < count; ++index) {
    wchar_t id[kEndpointTextUnits];
    bool known = audio.WholeEndpointId(flow, static_cast<uint16_t>(index), id);
    UINT device = WaveDeviceOfEndpoint(waveFlow, known ? id : nullptr, static_cast<UINT>(index), waveDevices);
    char name[kDeviceNameSize];
    if (flow == eRender) audio.PlayoutEndpointName(static_cast<uint16_t>(index), name, nullptr);
    else audio.RecordingEndpointName(static_cast<uint16_t>(index), name, nullptr);
    printf("endpoint %s %d ", flow == eRender ? "render" : "capture", index);
    if (device == kNoWaveDevice) printf("- ");
    else printf("%u ", device);
    printf("%s\n", name);  // ANSI: the test names its devices in ASCII
  }
}

}  // namespace

int main() {
  ListWaveDevices(WaveFlow::kOut);
  ListWaveDevices(WaveFlow::kIn);
  AudioDeviceWindowsCore audio;
  ListEndpoints(audio, eRender);
  ListEndpoints(audio, eCapture);
  return 0;
}
