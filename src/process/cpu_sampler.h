// Per-process and total CPU usage over one interval of about a second, and
// the processor clock rate measured during its pause.
#pragma once

#include <cstdint>

#include "process/process_entry.h"

// The pause between the two passes, which the clock rate is measured across.
constexpr unsigned kSamplingPauseMs = 1000;

// getProcessList2 lists no processes: it is the CPU usage sampler over the
// list it is given. It samples every record of `list` twice, around the
// pause, and sets its cpuUsage, within 0..100 (0 for a process the two
// passes did not sample the same way, or that is another process by then:
// its identifier reused); the first pass also reads each opened process's
// memory figures into the record, and those the system process table gives
// of a process that cannot be opened. The table is read at most once a pass. It writes the machine's usage to `total`
// (-1 when the system times cannot be read in the second pass). The clock
// rate divides by the pause as measured. MeasuredClockGHz is
// stored whenever the pause is reached, also when the second pass then
// cannot run. True when both passes ran, else false with every cpuUsage 0
// and `total` untouched.
bool getProcessList2(int32_t* total, ProcessList* list);
