#include "media/wave_formats.h"

#include <mmsystem.h>

#include "cJSON.h"
#include "query/status.h"

namespace {

struct WaveFormat {
  DWORD bit;
  const char* text;
};

// Within each rate both mono formats (8, then 16 bits) before both stereo
// ones, which is not the order of the bits. The 48 kHz formats are not
// reported.
const WaveFormat kWaveFormats[] = {
    {WAVE_FORMAT_1M08, "11.025 kHz,mono,8-bit"},   {WAVE_FORMAT_1M16, "11.025 kHz,mono,16-bit"},
    {WAVE_FORMAT_1S08, "11.025 kHz,stereo,8-bit"}, {WAVE_FORMAT_1S16, "11.025 kHz, stereo,16-bit"},
    {WAVE_FORMAT_2M08, "22.05 kHz,mono,8-bit"},    {WAVE_FORMAT_2M16, "22.05 kHz,mono,16-bit"},
    {WAVE_FORMAT_2S08, "22.05 kHz,stereo,8-bit"},  {WAVE_FORMAT_2S16, "22.05 kHz,stereo,16-bit"},
    {WAVE_FORMAT_4M08, "44.1 kHz,mono,8-bit"},     {WAVE_FORMAT_4M16, "44.1 kHz,mono,16-bit"},
    {WAVE_FORMAT_4S08, "44.1 kHz,stereo,8-bit"},   {WAVE_FORMAT_4S16, "44.1 kHz,stereo,16-bit"},
    {WAVE_FORMAT_96M08, "96 kHz,mono,8-bit"},      {WAVE_FORMAT_96M16, "96 kHz,mono,16-bit"},
    {WAVE_FORMAT_96S08, "96 kHz,stereo,8-bit"},    {WAVE_FORMAT_96S16, "96 kHz,stereo,16-bit"},
};

}  // namespace

int AppendWaveFormats(cJSON* array, DWORD formats) {
  if (array == nullptr) return kFailed;
  for (const WaveFormat& format : kWaveFormats)
    if (formats & format.bit) cJSON_AddItemToArray(array, cJSON_CreateString(format.text));
  return 0;
}
