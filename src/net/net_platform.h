// The net subsystem's platform seam: the adapter address query and the block
// its records are written into. The DLL links net_platform_win32.cpp; tests
// link a fake.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <cstddef>

namespace net_platform {

ULONG GetAdaptersAddresses(ULONG family, ULONG flags, PVOID reserved, PIP_ADAPTER_ADDRESSES addresses, PULONG size);

// The runtime's malloc and free, for the block of adapter records.
void* malloc(size_t size);
void free(void* block);

}  // namespace net_platform
