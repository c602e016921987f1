#include "process/process_access.h"

#include "process/process_platform.h"

namespace {

// Whether the privilege was granted is not examined: without it the query
// access of the second attempt serves the processes that allow it.
void EnableDebugPrivilege() {
  HANDLE token = nullptr;
  if (!process_platform::OpenProcessToken(process_platform::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token))
    return;
  TOKEN_PRIVILEGES privileges = {};
  if (process_platform::LookupPrivilegeValueA(nullptr, "SeDebugPrivilege", &privileges.Privileges[0].Luid)) {
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    process_platform::AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr);
  }
  process_platform::CloseHandle(token);
}

}  // namespace

static_assert(sizeof(TOKEN_PRIVILEGES) == 16, "a list of one privilege");

HANDLE OpenProcessForQuery(DWORD processId) {
  EnableDebugPrivilege();
  HANDLE process = process_platform::OpenProcess(kProcessAllAccessLegacy, FALSE, processId);
  if (process == nullptr) process = process_platform::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
  return process;
}
