// One ordinary machine laid out on every fake platform, for tests of the
// whole report: a display adapter, three audio endpoints over two wave-out
// devices and a microphone, a few processes, two drives, two adapters, two
// device classes with devices, a Windows 7 workstation.
#pragma once

#include <string>

// Resets every fake and describes the machine; the log opens at `logPath`
// ("" for no log). Faults and resource counts start cleared.
void LayOutTypicalMachine(const std::string& logPath = "");
