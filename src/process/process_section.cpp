#include "process/process_section.h"

// Not collected yet.
int GetProcessInfo(cJSON*) { return -1; }
