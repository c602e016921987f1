#include "adapter_chain.h"

#include <cstring>

IP_ADAPTER_ADDRESSES* AdapterChain::AddAdapter(const wchar_t* description, IFTYPE type, IF_OPER_STATUS status) {
  IP_ADAPTER_ADDRESSES* previous = adapters_.empty() ? nullptr : &adapters_.back();
  IP_ADAPTER_ADDRESSES& adapter = adapters_.emplace_back();
  adapter = {};
  adapter.Length = sizeof adapter;
  adapter.IfIndex = static_cast<IF_INDEX>(adapters_.size());
  if (description != nullptr) adapter.Description = &descriptions_.emplace_back(description)[0];
  adapter.IfType = type;
  adapter.OperStatus = status;
  if (previous != nullptr) previous->Next = &adapter;
  return &adapter;
}

void AdapterChain::AppendUnicast(IP_ADAPTER_ADDRESSES* adapter, SOCKADDR* address, int length) {
  IP_ADAPTER_UNICAST_ADDRESS& unicast = unicasts_.emplace_back();
  unicast = {};
  unicast.Length = sizeof unicast;
  unicast.Address.lpSockaddr = address;
  unicast.Address.iSockaddrLength = length;
  IP_ADAPTER_UNICAST_ADDRESS** link = &adapter->FirstUnicastAddress;
  while (*link != nullptr) link = &(*link)->Next;
  *link = &unicast;
}

void AdapterChain::AddIPv4(IP_ADAPTER_ADDRESSES* adapter, const unsigned char (&bytes)[4]) {
  SOCKADDR_IN6& storage = sockaddrs_.emplace_back();
  storage = {};
  auto* address = reinterpret_cast<SOCKADDR_IN*>(&storage);
  address->sin_family = AF_INET;
  memcpy(&address->sin_addr, bytes, sizeof bytes);
  AppendUnicast(adapter, reinterpret_cast<SOCKADDR*>(address), sizeof(SOCKADDR_IN));
}

void AdapterChain::AddIPv6(IP_ADAPTER_ADDRESSES* adapter, const unsigned short (&groups)[8]) {
  SOCKADDR_IN6& address = sockaddrs_.emplace_back();
  address = {};
  address.sin6_family = AF_INET6;
  int i = 0;
  for (unsigned short g : groups) {
    address.sin6_addr.s6_addr[i++] = static_cast<unsigned char>(g >> 8);
    address.sin6_addr.s6_addr[i++] = static_cast<unsigned char>(g & 0xff);
  }
  AppendUnicast(adapter, reinterpret_cast<SOCKADDR*>(&address), sizeof(SOCKADDR_IN6));
}

void AdapterChain::AddFamily(IP_ADAPTER_ADDRESSES* adapter, ADDRESS_FAMILY family) {
  SOCKADDR_IN6& storage = sockaddrs_.emplace_back();
  storage = {};
  storage.sin6_family = family;
  AppendUnicast(adapter, reinterpret_cast<SOCKADDR*>(&storage), sizeof storage);
}
