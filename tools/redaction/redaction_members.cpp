#include "redaction_members.h"

#include <cstring>

namespace {

constexpr MemberRole F = MemberRole::kFixed;
constexpr MemberRole T = MemberRole::kMachineText;

const MemberRule kRules[] = {
    {"media/displayCard/info/*/name", T, 0, nullptr},
    {"media/displayCard/mem/totalMemory", F, 0, nullptr},
    {"media/displayCard/mem/dedicateMemory", F, 0, nullptr},
    {"media/audio/playout/list/*/name", T, 0, "Unknown"},
    {"media/audio/playout/list/*/dwFormats/*", F, 0, nullptr},
    {"media/audio/recording/list/*/name", T, 0, "Unknown"},
    {"media/audio/recording/list/*/dwFormats/*", F, 0, nullptr},
    {"process/process/info/*/name", T, 127, nullptr},
    {"process/process/info/*/mem", F, 0, nullptr},
    {"process/process/info/*/vmem", F, 0, nullptr},
    {"coreDevice/disk/info/*/name", F, 0, nullptr},  // a drive's root, "C:\"
    {"coreDevice/disk/info/*/qwTotalBytes", F, 0, nullptr},
    {"coreDevice/disk/info/*/qwFreeBytes", F, 0, nullptr},
    {"coreDevice/cpu/vendor", F, 0, nullptr},
    {"coreDevice/cpu/brand", F, 0, nullptr},
    {"coreDevice/cpu/type", F, 0, nullptr},
    {"coreDevice/cpu/arch", F, 0, nullptr},
    {"coreDevice/mem/pageSize", F, 0, nullptr},
    {"coreDevice/mem/totalPhys", F, 0, nullptr},
    {"coreDevice/mem/availPhys", F, 0, nullptr},
    {"coreDevice/mem/totalVirtual", F, 0, nullptr},
    {"coreDevice/mem/availVirtual", F, 0, nullptr},
    {"system/os/osVersion", F, 0, nullptr},
    {"system/name/computerName", MemberRole::kComputerName, 0, nullptr},
    {"system/name/userName", MemberRole::kUserName, 0, nullptr},
    {"system/dir/sysDir", T, 0, nullptr},
    {"system/dir/winDir", T, 0, nullptr},
    {"net/networkCard/list/*/name", T, 0, nullptr},
    {"net/networkCard/list/*/type", F, 0, nullptr},
    {"net/networkCard/list/*/status", F, 0, nullptr},
    {"net/networkCard/list/*/IP/list/*/family", F, 0, nullptr},
    {"net/networkCard/list/*/IP/list/*/addr", MemberRole::kAddress, 0, nullptr},
    {"devices/*/class", F, 0, nullptr},  // a setup class's name, the same on every machine
    {"devices/*/desc", T, 0, nullptr},
    {"devices/*/guid", F, 0, nullptr},
    {"devices/*/list/*", T, 0, nullptr},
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
