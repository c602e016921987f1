// Which wave device belongs to a Core Audio endpoint: the one that tells the
// endpoint's ID. Wave device numbers and endpoint indices follow orders of
// their own, so the same number need not be the same device.
#pragma once

#include <windows.h>

enum class WaveFlow { kOut, kIn };

// No wave device belongs to the endpoint.
constexpr UINT kNoWaveDevice = static_cast<UINT>(-1);

// The number of the wave device of `flow` that names `endpointId` (null when
// the endpoint's own ID cannot be read), among `waveDevices` devices.
// `endpointIndex` stands in only where an ID cannot be asked: the endpoint's
// own, or that of the wave device of that number (a system before Vista, a
// driver that refuses the message). kNoWaveDevice when the wave device of
// that number tells another endpoint's ID and none tells this one.
UINT WaveDeviceOfEndpoint(WaveFlow flow, const wchar_t* endpointId, UINT endpointIndex, UINT waveDevices);
