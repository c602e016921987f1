// What the library keeps from one call to the next besides its static
// buffers, given back when a host unloads the library.
#pragma once

// Frees the host facts record, the one allocation that outlives a call.
// Called when the library is unloaded, with no call running.
void ReleaseLibraryState();
