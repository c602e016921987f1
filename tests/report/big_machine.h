// A machine too big for the result buffer, laid out on every fake at once:
// the typical machine with thousands of processes named like a terminal
// server's and thousands of device names in classes of 300 to 1,400.
#pragma once

#include <string>

struct BigMachine {
  const char* label;
  int processes;             // besides the idle and system processes
  int deviceNames;           // in classes of 300 to 1,400 names
  const wchar_t* character;  // put into every name; its bytes depend on the code page
};

// Resets every fake to the machine; the log opens at `logPath` ("" for none).
// The fake clock stands still, so no time limit is reached.
void LayOutBigMachine(const BigMachine& machine, const std::string& logPath);
