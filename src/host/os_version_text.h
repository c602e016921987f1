// The operating-system name and service-pack text.
#pragma once

// Appends the name Windows reports for itself, then its service-pack text, to
// the 256-byte `text`. When the version cannot be read, writes "Error %d\n"
// to standard output and appends nothing.
void GetOSVersionText(char* text);
