#include "media/wave_devices.h"

#include <mmsystem.h>

#include <cstring>
#include <cwchar>

#include "cJSON.h"
#include "media/array_objects.h"
#include "media/media_platform.h"
#include "media/wave_formats.h"
#include "query/diagnostic_log.h"
#include "query/status.h"
#include "query/text_helpers.h"

static_assert(sizeof(WAVEOUTCAPSW) == 84, "WAVEOUTCAPSW of 32-bit Windows");
static_assert(sizeof(WAVEINCAPSW) == 80, "WAVEINCAPSW of 32-bit Windows");

namespace {

MMRESULT QueryCaps(UINT device, WAVEOUTCAPSW* caps) {
  return media_platform::waveOutGetDevCapsW(device, caps, sizeof *caps);
}

MMRESULT QueryCaps(UINT device, WAVEINCAPSW* caps) {
  return media_platform::waveInGetDevCapsW(device, caps, sizeof *caps);
}

// Mono devices report 1; everything else, none or many channels, counts as 2.
int ChannelFigure(WORD channels) { return channels == 1 ? 1 : 2; }

struct WaveDirection {
  UINT (*deviceCount)();
  const char* missingArgumentLine;
  const char* failedQueryLine;  // with the device count and the error code
  bool clearsCaps;
};

const WaveDirection kPlayout = {media_platform::waveOutGetNumDevs, "AudioPlayoutWaveWin: playout or list is NULL\n",
                                "[ERROR] waveOutGetDevCapsW fail! num: %d\t error: %d\n", true};
const WaveDirection kRecording = {media_platform::waveInGetNumDevs,
                                  "AudioRecordingWaveWin: recording or list is NULL\n",
                                  "[ERROR] waveInGetDevCapsW fail! num: %d\t error:%d\n", false};

template <typename Caps>
void AddWaveDevice(const WaveDirection& direction, cJSON* list, UINT device, UINT deviceCount) {
  cJSON* entry = AppendNewObject(list);  // when missing, the device is still queried and logged
  cJSON* formats = cJSON_CreateArray();
  Caps caps;
  // Only the wave-out capabilities are cleared; either is read only after
  // the query has filled it.
  if (direction.clearsCaps) memset(&caps, 0, sizeof caps);
  MMRESULT error = QueryCaps(device, &caps);
  if (error != MMSYSERR_NOERROR) {
    LogLine(direction.failedQueryLine, static_cast<int>(deviceCount), static_cast<int>(error));
    cJSON_AddStringToObject(entry, "name", "Unknown");
    cJSON_AddNumberToObject(entry, "wChannels", 0);
  } else {
    // A name that fills its 32-unit field has no terminator there.
    wchar_t name[MAXPNAMELEN + 1] = {};
    wmemcpy(name, caps.szPname, wcsnlen(caps.szPname, MAXPNAMELEN));
    AddAnsiStringFromWide(entry, "name", name);
    cJSON_AddNumberToObject(entry, "wChannels", ChannelFigure(caps.wChannels));
    AppendWaveFormats(formats, caps.dwFormats);
  }
  if (!cJSON_AddItemToObject(entry, "dwFormats", formats)) cJSON_Delete(formats);
}

template <typename Caps>
int ListWaveDevices(const WaveDirection& direction, cJSON* object, cJSON* list) {
  if (object == nullptr || list == nullptr) {
    LogLine("%s", direction.missingArgumentLine);
    return kFailed;
  }
  UINT count = direction.deviceCount();
  cJSON_AddNumberToObject(object, "count", count);
  for (UINT device = 0; device < count; ++device) AddWaveDevice<Caps>(direction, list, device, count);
  return 0;
}

template <typename Caps>
int AppendWaveCaps(UINT device, cJSON* object) {
  Caps caps = {};
  if (QueryCaps(device, &caps) != MMSYSERR_NOERROR) return kFailed;
  cJSON_AddNumberToObject(object, "wChannels", ChannelFigure(caps.wChannels));
  AppendWaveFormats(cJSON_AddArrayToObject(object, "dwFormats"), caps.dwFormats);
  return 0;
}

}  // namespace

int AudioPlayoutWaveWin(cJSON* playout, cJSON* list) { return ListWaveDevices<WAVEOUTCAPSW>(kPlayout, playout, list); }

int AudioRecordingWaveWin(cJSON* recording, cJSON* list) {
  return ListWaveDevices<WAVEINCAPSW>(kRecording, recording, list);
}

int AppendWaveOutCaps(UINT device, cJSON* object) { return AppendWaveCaps<WAVEOUTCAPSW>(device, object); }

int AppendWaveInCaps(UINT device, cJSON* object) { return AppendWaveCaps<WAVEINCAPSW>(device, object); }
