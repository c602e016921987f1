#include "redaction_members.h"

#include <cstring>

namespace {

constexpr MemberRole F = MemberRole::kFixed;
constexpr MemberRole T = MemberRole::kMachineText;

const MemberRule kRules[] = {
    {"media/displayCard/info/*/name", T, 0},
    {"media/displayCard/mem/totalMemory", F, 0},
    {"media/displayCard/mem/dedicateMemory", F, 0},
    {"media/audio/playout/list/*/name", T, 0, "Unknown"},
    {"media/audio/playout/list/*/dwFormats/*", F, 0},
    {"media/audio/recording/list/*/name", T, 0, "Unknown"},
    {"media/audio/recording/list/*/dwFormats/*", F, 0},
    {"process/process/info/*/name", T, 127},
    {"process/process/info/*/mem", F, 0},
    {"process/process/info/*/vmem", F, 0},
    {"coreDevice/disk/info/*/name", F, 0},  // a drive's root, "C:\"
    {"coreDevice/disk/info/*/qwTotalBytes", F, 0},
    {"coreDevice/disk/info/*/qwFreeBytes", F, 0},
    {"coreDevice/cpu/vendor", F, 0},
    {"coreDevice/cpu/brand", F, 0},
    {"coreDevice/cpu/type", F, 0},
    {"coreDevice/cpu/arch", F, 0},
    {"coreDevice/mem/pageSize", F, 0},
    {"coreDevice/mem/totalPhys", F, 0},
    {"coreDevice/mem/availPhys", F, 0},
    {"coreDevice/mem/totalVirtual", F, 0},
    {"coreDevice/mem/availVirtual", F, 0},
    {"system/os/osVersion", F, 0},
    {"system/name/computerName", MemberRole::kComputerName, 0},
    {"system/name/userName", MemberRole::kUserName, 0},
    {"system/dir/sysDir", T, 0},
    {"system/dir/winDir", T, 0},
    {"net/networkCard/list/*/name", T, 0},
    {"net/networkCard/list/*/type", F, 0},
    {"net/networkCard/list/*/status", F, 0},
    {"net/networkCard/list/*/IP/list/*/family", F, 0},
    {"net/networkCard/list/*/IP/list/*/addr", MemberRole::kAddress, 0},
    {"devices/*/class", F, 0},  // a setup class's name, the same on every machine
    {"devices/*/desc", T, 0},
    {"devices/*/guid", F, 0},
    {"devices/*/list/*", T, 0},
};

}  // namespace

MemberRule RuleOfMember(const std::string& path) {
  for (const MemberRule& rule : kRules)
    if (path == rule.path) return rule;
  return {"", MemberRole::kMachineText, 0, nullptr};
}

const MemberRule* MemberRules(size_t* count) {
  *count = sizeof kRules / sizeof kRules[0];
  return kRules;
}
