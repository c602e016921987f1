// The "process" section: every process with CPU and memory use.
#pragma once

struct cJSON;

int GetProcessInfo(cJSON* section);
