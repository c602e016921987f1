// The process list, taken from a snapshot of the system's process table.
#pragma once

#include "process/process_entry.h"

// Appends one record per process of the snapshot to the empty `list`, in
// snapshot order, leaving out the idle (0) and system (4) processes. Returns
// the number appended, or -1 when no snapshot or first entry can be read.
int getProcessList(ProcessList* list);

// Copies a snapshot name into `exeName`: at most 127 bytes, cut before a
// character (double-byte or UTF-8) that would not fit whole, always terminated.
void FitExeName(char (&exeName)[128], const char* snapshotName);
