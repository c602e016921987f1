// The "camera" part of the media section.
#pragma once

struct cJSON;

// No video input is queried: "info" is always empty and "count" 0.
void GetVideoInputDeviceInfo(cJSON* camera);
