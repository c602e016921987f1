// The "audio" part of the media section: playout and recording devices.
#pragma once

struct cJSON;

// Lists the devices of both directions: through the wave API on Windows 5.x
// and older, through Core Audio from Windows 6 on. 0, or -1 when a listing
// fails (the caller drops the section).
int GetAudioInfo(cJSON* audio);
