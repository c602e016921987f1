#include "report/library_state.h"

#include "host/system_info.h"

void ReleaseLibraryState() { ReleaseSystemInfo(); }
