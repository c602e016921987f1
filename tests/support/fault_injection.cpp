#include "fault_injection.h"

#include <map>
#include <set>

namespace fakes {
namespace {

struct FaultState {
  std::map<std::string, int> calls;
  std::map<std::string, std::set<int>> failingCalls;  // 0 stands for every call
  std::vector<std::string> order;
  std::map<std::string, int> outstanding;
};

FaultState& State() {
  static FaultState state;
  return state;
}

}  // namespace

void ResetFaults() { State() = FaultState(); }

void FailOperation(const std::string& operation, int nthCall) { State().failingCalls[operation].insert(nthCall); }

bool ShouldFail(const char* operation) {
  FaultState& s = State();
  int n = ++s.calls[operation];
  if (n == 1) s.order.push_back(operation);
  auto it = s.failingCalls.find(operation);
  if (it == s.failingCalls.end()) return false;
  return it->second.count(0) != 0 || it->second.count(n) != 0;
}

int CallCount(const std::string& operation) {
  auto it = State().calls.find(operation);
  return it == State().calls.end() ? 0 : it->second;
}

std::vector<std::string> OperationsCalled() { return State().order; }

void Acquired(const char* kind) { ++State().outstanding[kind]; }

void Released(const char* kind) { --State().outstanding[kind]; }

int Outstanding(const std::string& kind) {
  auto it = State().outstanding.find(kind);
  return it == State().outstanding.end() ? 0 : it->second;
}

std::string OutstandingSummary() {
  std::string summary;
  for (const auto& [kind, count] : State().outstanding) {
    if (count == 0) continue;
    if (!summary.empty()) summary += ' ';
    summary += kind + "=" + std::to_string(count);
  }
  return summary;
}

}  // namespace fakes
