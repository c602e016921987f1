// The "system" section: operating system, names and directories.
#pragma once

struct cJSON;

int GetOSSystemInfo(cJSON* section);

// The parts of the section, each filling its own object from the host facts
// record; 0 or -1.
int FillOSObject(cJSON* os);
int FillNameObject(cJSON* name);
int FillDirObject(cJSON* dir);
