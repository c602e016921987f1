// Scripted failures and resource accounting shared by every fake platform.
// A fake asks ShouldFail(op) at each platform operation it stands in for,
// and reports what it hands out and takes back with Acquired/Released.
#pragma once

#include <string>
#include <vector>

namespace fakes {

void ResetFaults();

// Makes the nth call (1-based) of `operation` fail; 0 makes every call fail.
void FailOperation(const std::string& operation, int nthCall = 0);

// Counts one call of `operation` and says whether it is to fail.
bool ShouldFail(const char* operation);

int CallCount(const std::string& operation);

// Every operation called since the last reset, in order of first call.
std::vector<std::string> OperationsCalled();

// Resources handed out by the fakes (handles, device lists, keys, COM
// references, blocks), by kind.
void Acquired(const char* kind);
void Released(const char* kind);
int Outstanding(const std::string& kind);
// "" when nothing is outstanding, else "kind=n kind=n".
std::string OutstandingSummary();

}  // namespace fakes
