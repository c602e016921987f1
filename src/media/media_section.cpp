#include "media/media_section.h"

// Not collected yet.
int GetMediaDeviceInfo(cJSON*) { return -1; }
