#include "host/system_section.h"

// Not collected yet.
int GetOSSystemInfo(cJSON*) { return -1; }
