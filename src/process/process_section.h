// The "process" section: every process with CPU and memory use.
#pragma once

struct cJSON;

// Fills `section` with "process" ("count", "info"), "totalCpuUsage" and
// "phyMemUsage". -1 when no process can be listed, or when a container of
// the section cannot be allocated.
int GetProcessInfo(cJSON* section);

// Adds "phyMemUsage", the physical memory load in percent (0 when it cannot
// be read).
void AddPhysicalMemoryUsage(cJSON* section);
