// The text form of the report: indented JSON in the ANSI code page.
#pragma once

struct cJSON;

// Prints the tree; returns text allocated with malloc (the caller frees it),
// or null when memory runs out.
char* PrintReport(const cJSON* root);

// The text of one number item as the report writes it.
void FormatReportNumber(char* out, int size, double value);
