// Whether Windows is 64-bit, for "osBit".
#pragma once

// True when the process runs under WOW64 (32-bit process on 64-bit Windows);
// always true in the 64-bit build.
bool Is64BitOS();
