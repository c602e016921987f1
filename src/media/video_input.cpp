#include "media/video_input.h"

#include "cJSON.h"

void GetVideoInputDeviceInfo(cJSON* camera) {
  cJSON_AddArrayToObject(camera, "info");
  cJSON_AddNumberToObject(camera, "count", 0);
}
