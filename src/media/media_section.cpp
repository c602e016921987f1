#include "media/media_section.h"

#include "cJSON.h"
#include "media/audio_info.h"
#include "media/display_card.h"
#include "media/video_input.h"
#include "query/diagnostic_log.h"

int GetMediaDeviceInfo(cJSON* media) {
  // All three parts hang in the section before any is filled; one that
  // cannot be created fails the section, which frees the others with it.
  cJSON* displayCard = cJSON_AddObjectToObject(media, "displayCard");
  cJSON* camera = cJSON_AddObjectToObject(media, "camera");
  cJSON* audio = cJSON_AddObjectToObject(media, "audio");
  if (displayCard == nullptr || camera == nullptr || audio == nullptr) return -1;
  if (GetDisplayCardInfo(displayCard) == -1) {
    LogLine("[ERROR] GetDisplayCardInfo fail\n");
    return -1;
  }
  GetVideoInputDeviceInfo(camera);
  if (GetAudioInfo(audio) == -1) {
    LogLine("[ERROR] GetAudioInfo fail\n");
    return -1;
  }
  return 0;
}
