#include "net/net_section.h"

// Not collected yet.
int GetNetInfo(cJSON*) { return -1; }
