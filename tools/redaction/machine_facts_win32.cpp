#include "machine_facts.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include <vector>

namespace {

bool ComputerName(COMPUTER_NAME_FORMAT format, std::wstring* name) {
  DWORD size = 0;
  GetComputerNameExW(format, nullptr, &size);
  if (size == 0) return false;
  std::wstring buffer(size, L'\0');
  if (!GetComputerNameExW(format, &buffer[0], &size)) return false;
  buffer.resize(size);
  *name = buffer;
  return !name->empty();
}

bool UserName(std::wstring* name) {
  DWORD size = 0;
  GetUserNameW(nullptr, &size);
  if (size == 0) return false;
  std::wstring buffer(size, L'\0');
  if (!GetUserNameW(&buffer[0], &size) || size == 0) return false;
  buffer.resize(size - 1);
  *name = buffer;
  return !name->empty();
}

std::wstring LastComponent(const std::wstring& path) {
  std::wstring trimmed = path;
  while (!trimmed.empty() && (trimmed.back() == L'\\' || trimmed.back() == L'/')) trimmed.pop_back();
  const size_t slash = trimmed.find_last_of(L"\\/");
  return slash == std::wstring::npos ? trimmed : trimmed.substr(slash + 1);
}

bool ProfileFolder(std::wstring* folder) {
  DWORD size = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
  if (size == 0) return false;
  std::wstring buffer(size, L'\0');
  DWORD n = GetEnvironmentVariableW(L"USERPROFILE", &buffer[0], size);
  if (n == 0 || n >= size) return false;
  buffer.resize(n);
  *folder = buffer;
  return true;
}

bool ShortForm(const std::wstring& path, std::wstring* shortPath) {
  DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return false;
  std::wstring buffer(size, L'\0');
  DWORD n = GetShortPathNameW(path.c_str(), &buffer[0], size);
  if (n == 0 || n >= size) return false;
  buffer.resize(n);
  *shortPath = buffer;
  return true;
}

// The name as the ANSI code page carries it, when that differs from the
// name and keeps every character (no default character put in).
void AddWithAnsiForm(std::vector<std::wstring>* names, const std::wstring& name) {
  names->push_back(name);
  BOOL lost = FALSE;
  const int size = static_cast<int>(name.size());
  int n = WideCharToMultiByte(CP_ACP, 0, name.data(), size, nullptr, 0, nullptr, &lost);
  if (n <= 0 || lost) return;
  std::string ansi(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, name.data(), size, &ansi[0], n, nullptr, &lost);
  int m = MultiByteToWideChar(CP_ACP, 0, ansi.data(), n, nullptr, 0);
  if (m <= 0) return;
  std::wstring back(m, L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), n, &back[0], m);
  if (!lost && back != name) names->push_back(back);
}

void AddAddress(std::vector<NetAddress>* addresses, const SOCKADDR* socket) {
  NetAddress address;
  if (socket->sa_family == AF_INET) {
    address.family = 4;
    memcpy(address.bytes, &reinterpret_cast<const sockaddr_in*>(socket)->sin_addr, 4);
  } else if (socket->sa_family == AF_INET6) {
    address.family = 6;
    memcpy(address.bytes, &reinterpret_cast<const sockaddr_in6*>(socket)->sin6_addr, 16);
  } else {
    return;
  }
  addresses->push_back(address);
}

bool Adapters(MachineFacts* facts) {
  const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  ULONG size = 16384;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  // Adapters may appear between two calls: a few tries with the size asked for.
  for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.assign(size, 0);
    result =
        GetAdaptersAddresses(AF_UNSPEC, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result == ERROR_NO_DATA) return true;
  if (result != NO_ERROR) return false;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next) {
    if (adapter->PhysicalAddressLength == 6) {
      const std::string octets(reinterpret_cast<const char*>(adapter->PhysicalAddress), 6);
      if (octets != std::string(6, '\0')) facts->hardware.push_back(octets);
    }
    for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next)
      if (unicast->Address.lpSockaddr) AddAddress(&facts->addresses, unicast->Address.lpSockaddr);
  }
  return true;
}

}  // namespace

MachineFacts LearnMachineFacts() {
  MachineFacts facts;
  const struct {
    COMPUTER_NAME_FORMAT format;
    const wchar_t* what;
  } kComputerNames[] = {{ComputerNameNetBIOS, L"the NetBIOS name"},
                        {ComputerNameDnsHostname, L"the DNS host name"},
                        {ComputerNameDnsFullyQualified, L"the fully qualified name"}};
  for (const auto& kind : kComputerNames) {
    std::wstring name;
    if (ComputerName(kind.format, &name)) AddWithAnsiForm(&facts.computerNames, name);
    else facts.notLearned.push_back(kind.what);
  }
  // A machine in no domain answers an empty name, which is no failure.
  DWORD domainSize = 0;
  std::wstring domain;
  if (ComputerName(ComputerNameDnsDomain, &domain)) AddWithAnsiForm(&facts.dnsDomains, domain);
  else if (!GetComputerNameExW(ComputerNameDnsDomain, nullptr, &domainSize) && GetLastError() != ERROR_MORE_DATA)
    facts.notLearned.push_back(L"the DNS domain");
  std::wstring name, profile, shortProfile;
  if (UserName(&name)) AddWithAnsiForm(&facts.userNames, name);
  else facts.notLearned.push_back(L"the user name");
  if (ProfileFolder(&profile)) {
    AddWithAnsiForm(&facts.userNames, LastComponent(profile));
    if (ShortForm(profile, &shortProfile)) AddWithAnsiForm(&facts.userNames, LastComponent(shortProfile));
    else facts.notLearned.push_back(L"the profile folder's short name");
  } else {
    facts.notLearned.push_back(L"the profile folder");
  }
  if (!Adapters(&facts)) facts.notLearned.push_back(L"the adapters' addresses");
  return facts;
}
