// The result buffer's size, the one place it is written in the C++ code.
#pragma once

// Size of the result buffer in UTF-16 units, terminator included.
// Its other ends: RESULT_BUFFER_UNITS in viewer/src/shape.js and tests/support/vantrel_wine.py.
constexpr int kResultBufferUnits = 153600;
