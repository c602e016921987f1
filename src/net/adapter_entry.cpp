#include "net/adapter_entry.h"

#include <ws2tcpip.h>

#include "cJSON.h"
#include "net/address_text.h"
#include "query/status.h"
#include "query/text_helpers.h"

const char* InterfaceTypeText(IFTYPE type) {
  switch (type) {
    case IF_TYPE_ETHERNET_CSMACD: return "IF_TYPE_ETHERNET_CSMACD";
    case IF_TYPE_ISO88025_TOKENRING: return "IF_TYPE_ISO88025_TOKENRING";
    case IF_TYPE_PPP: return "IF_TYPE_PPP";
    case IF_TYPE_SOFTWARE_LOOPBACK: return "IF_TYPE_SOFTWARE_LOOPBACK";
    case IF_TYPE_ATM: return "IF_TYPE_ATM";
    case IF_TYPE_IEEE80211: return "IF_TYPE_IEEE80211";
    case IF_TYPE_TUNNEL: return "IF_TYPE_TUNNEL";
    case IF_TYPE_IEEE1394: return "IF_TYPE_IEEE1394";
    default: return "IF_TYPE_OTHER";
  }
}

int AddAdapterEntry(cJSON* list, const IP_ADAPTER_ADDRESSES* adapter, int position) {
  if (list == nullptr || adapter == nullptr) return kFailed;
  cJSON* entry = cJSON_CreateObject();
  if (entry == nullptr) return kFailed;
  cJSON_AddItemToArray(list, entry);
  if (adapter->Description == nullptr) return kFailed;
  AddAnsiStringFromWide(entry, "name", adapter->Description);
  cJSON_AddNumberToObject(entry, "ID", position);
  cJSON_AddStringToObject(entry, "type", InterfaceTypeText(adapter->IfType));
  cJSON_AddStringToObject(entry, "status", adapter->OperStatus == IfOperStatusUp ? "avtive" : "unactive");
  return IsFailure(AddAdapterAddresses(entry, adapter)) ? kFailed : 0;
}

namespace {

// Writes the address text and returns its "family" text, or null for a family
// the report does not know. A record without a socket address has no family.
const char* FormatAddress(const SOCKADDR* address, char (&text)[kAddressTextSize]) {
  if (address == nullptr) return nullptr;
  switch (address->sa_family) {
    case AF_INET: {
      const auto* ipv4 = reinterpret_cast<const SOCKADDR_IN*>(address);
      FormatIPv4Address(text, reinterpret_cast<const unsigned char*>(&ipv4->sin_addr));
      return "AF_INET";
    }
    case AF_INET6: {
      const auto* ipv6 = reinterpret_cast<const SOCKADDR_IN6*>(address);
      FormatIPv6Address(ipv6->sin6_addr.s6_addr, text);
      return "AF_INET6";
    }
    default: return nullptr;
  }
}

}  // namespace

int AddAdapterAddresses(cJSON* entry, const IP_ADAPTER_ADDRESSES* adapter) {
  if (entry == nullptr || adapter == nullptr) return kFailed;
  cJSON* ip = cJSON_AddObjectToObject(entry, "IP");
  if (ip == nullptr) return kFailed;
  // Without the list the address objects would have no owner.
  cJSON* list = cJSON_AddArrayToObject(ip, "list");
  if (list == nullptr) return kFailed;
  int count = 0;
  for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
       unicast = unicast->Next) {
    cJSON* address = cJSON_CreateObject();
    if (address == nullptr) return kFailed;
    cJSON_AddItemToArray(list, address);
    char text[kAddressTextSize] = {};
    const char* family = FormatAddress(unicast->Address.lpSockaddr, text);
    if (family == nullptr) return kFailed;
    cJSON_AddStringToObject(address, "family", family);
    cJSON_AddStringToObject(address, "addr", text);
    ++count;
  }
  cJSON_AddNumberToObject(ip, "count", count);
  return 0;
}
