#include "process/measured_clock.h"

float MeasuredClockGHz = 0.0f;
