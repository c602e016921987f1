// One adapter of the "networkCard" list and its unicast addresses.
#pragma once

#include <winsock2.h>
#include <iphlpapi.h>

struct cJSON;

// The report's text of an interface type; "IF_TYPE_OTHER" for types it does
// not name.
const char* InterfaceTypeText(IFTYPE type);

// Appends the adapter object (name, ID, type, status, IP) to `list`.
// Returns 0, or -1 when the adapter has no description, an address is neither
// IPv4 nor IPv6, or a container cannot be created.
int AddAdapterEntry(cJSON* list, const IP_ADAPTER_ADDRESSES* adapter, int position);

// Adds "IP" with the adapter's unicast addresses and their count. Returns 0 or
// -1 as AddAdapterEntry does.
int AddAdapterAddresses(cJSON* entry, const IP_ADAPTER_ADDRESSES* adapter);
