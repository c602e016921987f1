// The fake of the net seam: GetAdaptersAddresses answers from a chain of real
// records that the test builds, copied into the caller's block as the
// platform lays them out, and the block's allocation is counted ("block").
#pragma once

#include <winsock2.h>
#include <iphlpapi.h>

#include <vector>

struct FakeNetPlatform {
  // The adapters the platform reports; null means none (ERROR_NO_DATA).
  const IP_ADAPTER_ADDRESSES* adapters = nullptr;
  // When set, the adapters reported from the second query on: adapters that
  // appeared between two queries.
  const IP_ADAPTER_ADDRESSES* adaptersLater = nullptr;

  struct Query {
    ULONG family;
    ULONG flags;
    bool withBuffer;
  };
  std::vector<Query> queries;
};

FakeNetPlatform& FakeNet();
void ResetFakeNet();

// Bytes the records of `adapters` take in a block.
ULONG AdapterBlockSize(const IP_ADAPTER_ADDRESSES* adapters);
