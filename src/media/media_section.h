// The "media" section: display adapters, video inputs and audio devices.
#pragma once

struct cJSON;

int GetMediaDeviceInfo(cJSON* media);
