// Printing a report that fits the result buffer: the offered lists
// (shortenable_lists.h) are shortened, the longest to one common length and
// never below one item; a section is left out only when it does not fit,
// with every list at one item, beside the sections before it in the report.
#pragma once

#include "query/result_buffer_size.h"

struct cJSON;

// The bound the report's text is fitted to, in UTF-16 units, terminator
// included: the result buffer's size, or a test build's lower bound.
#ifdef VANTREL_TEST_REPORT_UNITS
constexpr int kReportFitUnits = VANTREL_TEST_REPORT_UNITS;
#else
constexpr int kReportFitUnits = kResultBufferUnits;
#endif

// Prints `root`, shortened in place until its text fits `units` UTF-16 units
// in the ANSI code page, terminator included. Each shortened list and each
// section left out gets its warning line in the log. Returns the text (give it
// back with FreeReportText), or null when the printer runs out of memory.
char* PrintFittingReport(cJSON* root, int units);
