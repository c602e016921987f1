#include "media/audio_info.h"

#include <windows.h>

#include "cJSON.h"
#include "media/array_objects.h"
#include "media/audio_device_windows_core.h"
#include "media/media_platform.h"
#include "media/wave_devices.h"
#include "media/wave_endpoints.h"
#include "query/diagnostic_log.h"
#include "query/status.h"

static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA of 32-bit Windows");

namespace {

constexpr DWORD kLastLegacyMajorVersion = 5;

DWORD MajorVersion() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  // A failed call leaves 0, which takes the legacy path.
  media_platform::GetVersionExA(&version);
  return version.dwMajorVersion;
}

int ListLegacyDevices(cJSON* playout, cJSON* playoutList, cJSON* recording, cJSON* recordingList) {
  if (IsFailure(AudioPlayoutWaveWin(playout, playoutList)) ||
      IsFailure(AudioRecordingWaveWin(recording, recordingList))) {
    LogLine("[ERROR] AudioPlayoutWaveWin or AudioRecordingWaveWin fail\n");
    return kFailed;
  }
  return 0;
}

using EndpointNameReader = int (AudioDeviceWindowsCore::*)(uint16_t, char*, char*);
using WaveCapsReader = int (*)(UINT, cJSON*);

struct EndpointDirection {
  EDataFlow flow;
  EndpointNameReader readName;
  WaveFlow waveFlow;
  UINT (*waveDeviceCount)();
  WaveCapsReader readCaps;
};

const EndpointDirection kPlayoutEndpoints = {eRender, &AudioDeviceWindowsCore::PlayoutEndpointName, WaveFlow::kOut,
                                             media_platform::waveOutGetNumDevs, AppendWaveOutCaps};
const EndpointDirection kRecordingEndpoints = {eCapture, &AudioDeviceWindowsCore::RecordingEndpointName, WaveFlow::kIn,
                                               media_platform::waveInGetNumDevs, AppendWaveInCaps};

// One device object per endpoint: its name, and the capabilities of the wave
// device that tells the endpoint's ID, when there is one.
void ListEndpoints(AudioDeviceWindowsCore& audio, int16_t count, const EndpointDirection& direction, cJSON* object,
                   cJSON* list) {
  cJSON_AddNumberToObject(object, "count", count);
  UINT waveDevices = count > 0 ? direction.waveDeviceCount() : 0;
  char name[kDeviceNameSize] = {};
  wchar_t id[kEndpointTextUnits];
  for (int16_t index = 0; index < count; ++index) {
    (audio.*direction.readName)(static_cast<uint16_t>(index), name, nullptr);
    cJSON* entry = AppendNewObject(list);
    if (entry == nullptr) continue;
    cJSON_AddStringToObject(entry, "name", name);
    bool idKnown = audio.WholeEndpointId(direction.flow, static_cast<uint16_t>(index), id);
    UINT device =
        WaveDeviceOfEndpoint(direction.waveFlow, idKnown ? id : nullptr, static_cast<UINT>(index), waveDevices);
    if (device != kNoWaveDevice) direction.readCaps(device, entry);
  }
}

// Both directions with nothing listed.
void ListNoEndpoints(cJSON* playout, cJSON* recording) {
  cJSON_AddNumberToObject(playout, "count", 0);
  cJSON_AddNumberToObject(recording, "count", 0);
}

// A container that cannot be created fails the listing: its devices would
// have nowhere to go. Without an enumerator (its class not registered, a
// host in an AppContainer) there are no endpoints to list, which costs the
// audio lists only.
int ListCoreAudioDevices(cJSON* playout, cJSON* playoutList, cJSON* recording, cJSON* recordingList) {
  if (playout == nullptr || playoutList == nullptr || recording == nullptr || recordingList == nullptr) return kFailed;
  AudioDeviceWindowsCore audio;
  if (FAILED(audio.EnumeratorCreation())) {
    LogLine("[WARNING] GetAudioInfo: MMDeviceEnumerator fail! error: 0x%08lX\n",
            static_cast<unsigned long>(audio.EnumeratorCreation()));
    ListNoEndpoints(playout, recording);
    return 0;
  }
  int16_t playoutCount = audio.PlayoutDevices();
  if (playoutCount == -1) return kFailed;
  ListEndpoints(audio, playoutCount, kPlayoutEndpoints, playout, playoutList);
  int16_t recordingCount = audio.RecordingDevices();
  if (recordingCount == -1) {
    LogLine("audio.RecordingDevices fail\n");
    return kFailed;
  }
  ListEndpoints(audio, recordingCount, kRecordingEndpoints, recording, recordingList);
  return 0;
}

}  // namespace

int GetAudioInfo(cJSON* audio) {
  cJSON* playout = cJSON_AddObjectToObject(audio, "playout");
  cJSON* playoutList = cJSON_AddArrayToObject(playout, "list");
  cJSON* recording = cJSON_AddObjectToObject(audio, "recording");
  cJSON* recordingList = cJSON_AddArrayToObject(recording, "list");
  if (MajorVersion() <= kLastLegacyMajorVersion)
    return ListLegacyDevices(playout, playoutList, recording, recordingList);
  return ListCoreAudioDevices(playout, playoutList, recording, recordingList);
}
