// The statuses of the library's routines, in one place. A routine returns 0
// on success and a negative value on failure, its results in out parameters;
// whoever reads a status takes any negative value for a failure. A routine
// with several reasons names them beside its declaration, a routine that
// answers yes or no returns bool, and one that cannot fail returns nothing.
#pragma once

constexpr int kFailed = -1;
// The device class inventory passed its time limit (its section goes).
constexpr int kDevicesTimedOut = -2;

inline bool IsFailure(int status) { return status < 0; }
