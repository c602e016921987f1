// The processor clock rate measured by the CPU usage sampler, in GHz; 0 until
// the first measurement, kept between queries.
#pragma once

extern float MeasuredClockGHz;
