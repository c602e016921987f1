#include "cJSON.h"
#include "host/disk_info.h"
#include "host/host_platform.h"
#include "query/diagnostic_log.h"
#include "query/status.h"
#include "query/text_helpers.h"

namespace {

// Each entry of the drive list is "X:\" and its NUL.
constexpr DWORD kDriveEntryBytes = 4;
// A drive list that keeps growing between the length query and the read is
// read again this many times, then reported as empty.
constexpr int kDriveListAttempts = 3;

// Reads the drive list into a new buffer; its filled length, the final NUL
// included, goes to `filled`. Null with `filled` 0 when there is no list, or
// when it changed under every attempt, so that no unfilled byte is read.
char* ReadDriveList(DWORD* filled) {
  *filled = 0;
  DWORD needed = host_platform::GetLogicalDriveStringsA(0, nullptr);
  for (int attempt = 0; attempt < kDriveListAttempts && needed != 0; ++attempt) {
    char* list = static_cast<char*>(host_platform::malloc(needed));
    if (list == nullptr) return nullptr;
    DWORD length = host_platform::GetLogicalDriveStringsA(needed, list);
    if (length != 0 && length < needed) {
      *filled = length + 1;
      return list;
    }
    // 0 is a failure; a length of the buffer or more means a drive came in
    // between and the buffer was left unfilled: that length is what it needs.
    host_platform::free(list);
    needed = length;
  }
  return nullptr;
}

// One drive's space cannot be read: it costs only its own entry. The line
// names the query and the system's error (FVE_E_LOCKED_VOLUME 0x80310000 for
// a locked volume, ERROR_UNRECOGNIZED_VOLUME for RAW, ERROR_ACCESS_DENIED);
// README's log table and tests/support/report_log.py hold its grammar.
int LeaveDriveOut(const char* root, const char* query) {
  unsigned long error = host_platform::GetLastError();
  LogLine("[WARNING] GetDiskInfo: %s fail! drive: %s error: %lu\n", query, root, error);
  return kDriveLeftOut;
}

}  // namespace

int FillDriveEntry(cJSON* info, const char* root) {
  // Both queries come before the entry, so that a drive left out leaves no
  // empty object behind.
  ULARGE_INTEGER available, total, totalFree;
  if (!host_platform::GetDiskFreeSpaceExA(root, &available, &total, &totalFree))
    return LeaveDriveOut(root, "GetDiskFreeSpaceExA");
  DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
  if (!host_platform::GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
    return LeaveDriveOut(root, "GetDiskFreeSpaceA");

  cJSON* entry = cJSON_CreateObject();
  if (entry == nullptr) return kFailed;
  cJSON_AddItemToArray(info, entry);
  cJSON_AddStringToObject(entry, "name", root);
  AddByteSizeString(entry, "qwTotalBytes", static_cast<double>(total.QuadPart));
  AddByteSizeString(entry, "qwFreeBytes", static_cast<double>(totalFree.QuadPart));
  cJSON_AddNumberToObject(entry, "dwTotalCluster", totalClusters);
  cJSON_AddNumberToObject(entry, "dwFreeCLusters", freeClusters);
  cJSON_AddNumberToObject(entry, "dwSectPerClust", sectorsPerCluster);
  cJSON_AddNumberToObject(entry, "dwBytesPerSect", bytesPerSector);
  return 0;
}

int GetDiskInfo(cJSON* disk) {
  cJSON* info = cJSON_AddArrayToObject(disk, "info");
  if (info == nullptr) return kFailed;

  DWORD filled = 0;
  char* list = ReadDriveList(&filled);
  int entries = static_cast<int>(filled / kDriveEntryBytes);
  for (int i = 0; i < entries; ++i) {
    const char* entry = list + i * kDriveEntryBytes;
    if (host_platform::GetDriveTypeA(entry) != DRIVE_FIXED) continue;
    const char root[] = {entry[0], ':', '\\', '\0'};
    // A drive left out (kDriveLeftOut) is still a letter of the list, which
    // "count" counts whatever the drive's type.
    if (IsFailure(FillDriveEntry(info, root))) {
      host_platform::free(list);
      return kFailed;
    }
  }
  cJSON_AddNumberToObject(disk, "count", entries);
  if (list != nullptr) host_platform::free(list);
  return 0;
}
