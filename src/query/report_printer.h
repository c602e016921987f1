// The text form of the report: indented JSON in the ANSI code page.
#pragma once

struct cJSON;

// Prints the tree; returns the text, which the caller gives back with
// FreeReportText, or null when memory runs out.
char* PrintReport(const cJSON* root);
void FreeReportText(char* text);
// Prints one item as it stands at `depth` of the report (the root stands at
// 0), for measuring it; the same ownership as PrintReport.
char* PrintReportItem(const cJSON* item, int depth);

// The text of one number item as the report writes it.
void FormatReportNumber(char* out, int size, double value);
