#include "media/audio_info.h"

#include <windows.h>

#include "cJSON.h"
#include "media/array_objects.h"
#include "media/audio_device_windows_core.h"
#include "media/media_platform.h"
#include "media/wave_devices.h"
#include "query/diagnostic_log.h"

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
  if (AudioPlayoutWaveWin(playout, playoutList) == -1 || AudioRecordingWaveWin(recording, recordingList) == -1) {
    LogLine("[ERROR] AudioPlayoutWaveWin or AudioRecordingWaveWin fail\n");
    return -1;
  }
  return 0;
}

using EndpointNameReader = int (AudioDeviceWindowsCore::*)(uint16_t, char*, char*);
using WaveCapsReader = int (*)(UINT, cJSON*);

// One device object per endpoint: its name, and the capabilities of the wave
// device whose number is the endpoint's index, when there is one.
void ListEndpoints(AudioDeviceWindowsCore& audio, int16_t count, EndpointNameReader readName, WaveCapsReader readCaps,
                   cJSON* object, cJSON* list) {
  cJSON_AddNumberToObject(object, "count", count);
  char name[kDeviceNameSize] = {};
  for (int16_t index = 0; index < count; ++index) {
    (audio.*readName)(static_cast<uint16_t>(index), name, nullptr);
    cJSON* entry = AppendNewObject(list);
    if (entry == nullptr) continue;
    cJSON_AddStringToObject(entry, "name", name);
    readCaps(static_cast<UINT>(index), entry);
  }
}

// A container that cannot be created fails the listing: its devices would
// have nowhere to go.
int ListCoreAudioDevices(cJSON* playout, cJSON* playoutList, cJSON* recording, cJSON* recordingList) {
  if (playout == nullptr || playoutList == nullptr || recording == nullptr || recordingList == nullptr) return -1;
  AudioDeviceWindowsCore audio;
  int16_t playoutCount = audio.PlayoutDevices();
  if (playoutCount == -1) return -1;
  ListEndpoints(audio, playoutCount, &AudioDeviceWindowsCore::PlayoutEndpointName, AppendWaveOutCaps, playout,
                playoutList);
  int16_t recordingCount = audio.RecordingDevices();
  if (recordingCount == -1) {
    LogLine("audio.RecordingDevices fail\n");
    return -1;
  }
  ListEndpoints(audio, recordingCount, &AudioDeviceWindowsCore::RecordingEndpointName, AppendWaveInCaps, recording,
                recordingList);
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
