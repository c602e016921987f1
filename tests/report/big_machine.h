// A machine too big for the result buffer, laid out on every fake at once:
// the typical machine with thousands of processes named like a terminal
// server's, thousands of device names in classes of 300 to 1,400, a web
// host's adapter of thousands of addresses, a studio's hundreds of audio
// endpoints, or a thousand small device classes.
#pragma once

#include <string>
#include <vector>

struct cJSON;
struct CollectorSet;

struct BigMachine {
  const char* label;
  int processes;  // besides the idle and system processes
  int deviceNames;  // in classes of 300 to 1,400 names
  const wchar_t* character;  // put into every name; its bytes depend on the code page
  int addresses = 0;  // IPv4 addresses of one more adapter
  int endpoints = 0;  // more audio playout endpoints, each over a wave device of every format
  int smallClasses = 0;  // more device classes of 3 names each
};

// Processes differ in CPU usage (in a few steps), then in working set, so
// that usage, working set and snapshot order each decide some of the choice.
// Resets every fake to the machine; the log opens at `logPath` ("" for none).
// The fake clock stands still, so no time limit is reached.
void LayOutBigMachine(const BigMachine& machine, const std::string& logPath);

// The six sections in the report's order, each filled by its collector on
// its own, outside a call: nothing shortens them there, and a failing
// collector's section stays as it was left. `statuses` gets the collectors'
// answers in the same order. The caller deletes the tree.
cJSON* CollectSections(const CollectorSet& collectors, std::vector<int>* statuses);
