// The "system" section: operating system, names and directories.
#pragma once

struct cJSON;

int GetOSSystemInfo(cJSON* section);
