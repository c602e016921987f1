#include "net/net_platform.h"

#include <cstdlib>

namespace net_platform {

ULONG GetAdaptersAddresses(ULONG family, ULONG flags, PVOID reserved, PIP_ADAPTER_ADDRESSES addresses, PULONG size) {
  return ::GetAdaptersAddresses(family, flags, reserved, addresses, size);
}

void* malloc(size_t size) { return ::malloc(size); }

void free(void* block) { ::free(block); }

}  // namespace net_platform
