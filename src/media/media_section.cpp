#include "media/media_section.h"

#include "cJSON.h"
#include "media/audio_info.h"
#include "media/display_card.h"
#include "media/video_input.h"
#include "query/diagnostic_log.h"
#include "query/shortenable_lists.h"
#include "query/status.h"

namespace {

// A report too long for the result buffer keeps the first display adapters
// and the first audio devices of each direction.
void OfferForShortening(cJSON* displayCard, cJSON* audio) {
  OfferList(cJSON_GetObjectItem(displayCard, "info"), cJSON_GetObjectItem(displayCard, "count"), "display adapters");
  static const char* const kDirections[][2] = {{"playout", "audio playout devices"},
                                               {"recording", "audio recording devices"}};
  for (const auto& direction : kDirections) {
    cJSON* object = cJSON_GetObjectItem(audio, direction[0]);
    OfferList(cJSON_GetObjectItem(object, "list"), cJSON_GetObjectItem(object, "count"), direction[1]);
  }
}

}  // namespace

int GetMediaDeviceInfo(cJSON* media) {
  // All three parts hang in the section before any is filled; one that
  // cannot be created fails the section, which frees the others with it.
  cJSON* displayCard = cJSON_AddObjectToObject(media, "displayCard");
  cJSON* camera = cJSON_AddObjectToObject(media, "camera");
  cJSON* audio = cJSON_AddObjectToObject(media, "audio");
  if (displayCard == nullptr || camera == nullptr || audio == nullptr) return kFailed;
  if (IsFailure(GetDisplayCardInfo(displayCard))) {
    LogLine("[ERROR] GetDisplayCardInfo fail\n");
    return kFailed;
  }
  GetVideoInputDeviceInfo(camera);
  if (IsFailure(GetAudioInfo(audio))) {
    LogLine("[ERROR] GetAudioInfo fail\n");
    return kFailed;
  }
  OfferForShortening(displayCard, audio);
  return 0;
}
