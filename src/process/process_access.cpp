#include "process/process_access.h"

#include "process/process_platform.h"
#include "query/native_version.h"

static_assert(sizeof(TOKEN_PRIVILEGES) == 16, "a list of one privilege");

namespace {

// Not in the XP headers' PROCESS_ALL_ACCESS: Vista and later only.
const DWORD kQueryLimitedInformation = 0x1000;

// The debug privilege asked for the caller's one attempt: `enabled` when it
// is on now, and the state that enabling changed, to put back.
struct EnabledPrivilege {
  TOKEN_PRIVILEGES previous;
  bool enabled;
};

// Enables SeDebugPrivilege; `enabled` only when the token holds it and it is
// now on. AdjustTokenPrivileges succeeds with ERROR_NOT_ALL_ASSIGNED for a
// privilege the token lacks, so the last error tells.
EnabledPrivilege EnableDebugPrivilege(HANDLE token) {
  EnabledPrivilege result = {};
  TOKEN_PRIVILEGES privileges = {};
  if (!process_platform::LookupPrivilegeValueA(nullptr, "SeDebugPrivilege", &privileges.Privileges[0].Luid))
    return result;
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  DWORD previousLength = 0;
  if (!process_platform::AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, &result.previous,
                                               &previousLength))
    return result;
  result.enabled = process_platform::GetLastError() == ERROR_SUCCESS;
  return result;
}

// Puts back what enabling changed: the previous state holds only the
// privileges it modified, none when the privilege was already on.
void RestorePrivilege(HANDLE token, EnabledPrivilege* privilege) {
  if (privilege->previous.PrivilegeCount == 0) return;
  process_platform::AdjustTokenPrivileges(token, FALSE, &privilege->previous, 0, nullptr, nullptr);
}

// The token OpenProcess is checked against: the thread's while it
// impersonates a client (a service serving its caller), else the process's.
// Adjusting the process token for an impersonating thread would gain it
// nothing and change the token every other thread of the host uses.
bool OpenCheckedToken(HANDLE* token) {
  const DWORD rights = TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY;
  // Opened as the process, so that the client need not grant access to its token.
  if (process_platform::OpenThreadToken(process_platform::GetCurrentThread(), rights, TRUE, token)) return true;
  if (process_platform::GetLastError() != ERROR_NO_TOKEN) return false;
  return process_platform::OpenProcessToken(process_platform::GetCurrentProcess(), rights, token) != FALSE;
}

HANDLE OpenWithDebugPrivilege(ProcessAccess* access, DWORD mask, DWORD processId) {
  HANDLE token = nullptr;
  if (!OpenCheckedToken(&token)) {
    access->debugPrivilegeMayHelp = false;
    return nullptr;
  }
  EnabledPrivilege privilege = EnableDebugPrivilege(token);
  HANDLE process = nullptr;
  if (privilege.enabled) process = process_platform::OpenProcess(mask, FALSE, processId);
  else access->debugPrivilegeMayHelp = false;
  RestorePrivilege(token, &privilege);
  process_platform::CloseHandle(token);
  return process;
}

// One mask: as the host is, then, for a refusal, with the debug privilege.
HANDLE OpenWithMask(ProcessAccess* access, DWORD mask, DWORD processId, bool* refused) {
  HANDLE process = process_platform::OpenProcess(mask, FALSE, processId);
  if (process != nullptr) return process;
  // ERROR_INVALID_PARAMETER: no such process (it ended); nothing helps.
  *refused = process_platform::GetLastError() == ERROR_ACCESS_DENIED;
  if (!*refused || !access->debugPrivilegeMayHelp) return nullptr;
  return OpenWithDebugPrivilege(access, mask, processId);
}

}  // namespace

ProcessAccess BeginProcessAccess() {
  OSVERSIONINFOEXW version = {};
  bool known = ReadNativeVersion(&version);
  return {!known || version.dwMajorVersion >= 6, true};
}

HANDLE OpenProcessForQuery(ProcessAccess* access, DWORD processId, ProcessFigures figures) {
  bool refused = false;
  if (access->limitedRight) return OpenWithMask(access, kQueryLimitedInformation, processId, &refused);
  if (figures == kTimesAndMemory) {
    HANDLE process = OpenWithMask(access, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, processId, &refused);
    if (process != nullptr || !refused) return process;
  }
  return OpenWithMask(access, PROCESS_QUERY_INFORMATION, processId, &refused);
}
