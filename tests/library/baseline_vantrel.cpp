// A DLL of nothing but the export, returning a fixed report, linked as
// Vantrel.dll is (the same compilers, thread model and static runtime): what
// any DLL of this toolchain costs a host per LoadLibrary / call / FreeLibrary
// cycle, the baseline of tests/library/test_calling_rules.py.
#include "vantrel.h"

extern "C" const wchar_t* detect_query(void) { return L"{\n}"; }
