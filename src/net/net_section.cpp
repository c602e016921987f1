#include "net/net_section.h"

#include <cstdio>

#include "cJSON.h"
#include "net/adapter_entry.h"
#include "net/net_platform.h"
#include "query/shortenable_lists.h"
#include "query/status.h"

namespace {

// A report too long for the result buffer keeps the first adapters, and of
// each the first addresses; the log names an adapter by its "ID".
void OfferForShortening(cJSON* list, cJSON* count) {
  OfferList(list, count, "network adapters");
  int position = 1;
  for (cJSON* entry = list->child; entry != nullptr; entry = entry->next, ++position) {
    cJSON* ip = cJSON_GetObjectItem(entry, "IP");
    char what[kListWhatSize];
    _snprintf(what, sizeof what, "addresses of network adapter %d", position);
    what[sizeof what - 1] = '\0';
    OfferList(cJSON_GetObjectItem(ip, "list"), cJSON_GetObjectItem(ip, "count"), what);
  }
}

// Steps after the block is allocated; the caller frees it on every path.
int FillNetworkCard(cJSON* networkCard, IP_ADAPTER_ADDRESSES* block, ULONG size) {
  // The first query's size is the only one asked for: no retry when adapters
  // appeared in between and the block has become too small (kept: the window
  // is the instant between two calls, and it costs this call's "net" section,
  // which the log names, never a wrong list).
  if (net_platform::GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr, block,
                                         &size) != NO_ERROR)
    return kFailed;
  cJSON* list = cJSON_AddArrayToObject(networkCard, "list");
  if (list == nullptr) return kFailed;
  int count = 0;
  for (const IP_ADAPTER_ADDRESSES* adapter = block; adapter != nullptr; adapter = adapter->Next) {
    if (IsFailure(AddAdapterEntry(list, adapter, count + 1))) return kFailed;
    ++count;
  }
  OfferForShortening(list, cJSON_AddNumberToObject(networkCard, "count", count));
  return 0;
}

}  // namespace

int GetNetInfo(cJSON* networkCard) {
  if (networkCard == nullptr) return kFailed;
  ULONG size = 0;
  // Only the size this leaves matters: it answers "buffer overflow" by design.
  net_platform::GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, nullptr, &size);
  auto* block = static_cast<IP_ADAPTER_ADDRESSES*>(net_platform::malloc(size));
  if (block == nullptr) return kFailed;
  int status = FillNetworkCard(networkCard, block, size);
  net_platform::free(block);
  return status;
}
