#include "fake_query_platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "fault_injection.h"
#include "query/query_platform.h"

namespace {

// The printer's blocks that are out, so that a free of any other is caught.
std::set<void*>& PrinterBlocks() {
  static std::set<void*> blocks;
  return blocks;
}

}  // namespace

FakeQueryPlatform& FakeQuery() {
  static FakeQueryPlatform fake;
  return fake;
}

void ResetFakeQuery(const std::string& logPath) {
  FakeQuery() = FakeQueryPlatform();
  FakeQuery().logPath = logPath;
}

std::string ResetFakeQueryWithFreshLog(const std::string& fileName) {
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  // Named after the process too: the same program may run twice at once
  // (once more in another code page).
  std::string path = std::string(dir) + std::to_string(GetCurrentProcessId()) + "-" + fileName;
  DeleteFileA(path.c_str());
  ResetFakeQuery(path);
  return path;
}

namespace query_platform {

clock_t Clock() {
  FakeQueryPlatform& fake = FakeQuery();
  ++fake.clockReadings;
  if (fake.clock) return fake.clock();
  clock_t reading = fake.now;
  // The 32-bit clock wraps, as the runtime's does after about 24.8 days.
  fake.now = static_cast<clock_t>(static_cast<uint32_t>(fake.now) + static_cast<uint32_t>(fake.step));
  return reading;
}

FILE* OpenLogFile(const char*, const char* mode) {
  if (FakeQuery().logPath.empty()) return nullptr;
  FILE* file = fopen(FakeQuery().logPath.c_str(), mode);
  if (file != nullptr) fakes::Acquired("stream");
  return file;
}

void CloseLogFile(FILE* file) {
  fakes::Released("stream");
  fclose(file);
}

void GetLocalTime(SYSTEMTIME* now) { *now = FakeQuery().localTime; }

// A failing realloc leaves the block as it was, as the runtime's does.
void* realloc(void* block, size_t size) {
  if (fakes::ShouldFail("query_platform::realloc")) return nullptr;
  if (block != nullptr && PrinterBlocks().erase(block) == 0) ADD_FAILURE() << "realloc of a block the fake never handed out";
  void* grown = ::realloc(block, size);
  if (grown == nullptr) return nullptr;
  PrinterBlocks().insert(grown);
  if (block == nullptr) fakes::Acquired("block");
  return grown;
}

void* malloc(size_t size) {
  if (fakes::ShouldFail("query_platform::malloc")) return nullptr;
  void* block = ::malloc(size);
  if (block == nullptr) return nullptr;
  PrinterBlocks().insert(block);
  fakes::Acquired("block");
  return block;
}

void free(void* block) {
  if (block == nullptr) return;
  if (PrinterBlocks().erase(block) == 0) {
    ADD_FAILURE() << "free of a block the fake never handed out";
    return;
  }
  fakes::Released("block");
  ::free(block);
}

}  // namespace query_platform
