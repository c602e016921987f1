#include "host_report.h"

#include <gtest/gtest.h>

#include "cJSON.h"
#include "report_text.h"
#include "utf8_text.h"

std::string RedactInRun(const std::string& text, RedactionRun* run) {
  std::string redacted;
  if (RedactReport(text, run, &redacted) != 0) ADD_FAILURE() << "not read as a report: " << text.substr(0, 80);
  return redacted;
}

std::string RedactAlone(const std::string& text, RedactionRun* counts) {
  RedactionRun own;
  return RedactInRun(text, counts ? counts : &own);
}

namespace {

// In code page 65001 the library's texts are UTF-8, and characters beyond
// the first plane survive into the report.
std::string InCodePage(const std::wstring& text, bool utf8) { return utf8 ? ToUtf8(text.c_str()) : ToAnsi(text); }

}  // namespace

std::string HostText(const Machine& m, bool utf8) {
  auto AddAnsi = [utf8](cJSON* object, const char* key, const std::wstring& text) {
    cJSON_AddStringToObject(object, key, InCodePage(text, utf8).c_str());
  };
  cJSON* root = cJSON_CreateObject();
  cJSON* playout =
      cJSON_AddObjectToObject(cJSON_AddObjectToObject(cJSON_AddObjectToObject(root, "media"), "audio"), "playout");
  cJSON* speaker = cJSON_CreateObject();
  cJSON_AddStringToObject(speaker, "name", "Speakers");
  cJSON_AddNumberToObject(speaker, "wChannels", 2);
  cJSON_AddItemToArray(cJSON_AddArrayToObject(speaker, "dwFormats"), cJSON_CreateString("11.025 kHz,mono,8-bit"));
  cJSON* unread = cJSON_CreateObject();  // a device whose name the library could not read
  cJSON_AddStringToObject(unread, "name", "Unknown");
  cJSON_AddNumberToObject(unread, "wChannels", 0);
  cJSON* playoutList = cJSON_AddArrayToObject(playout, "list");
  cJSON_AddItemToArray(playoutList, speaker);
  cJSON_AddItemToArray(playoutList, unread);
  cJSON* process = cJSON_AddObjectToObject(cJSON_AddObjectToObject(root, "process"), "process");
  cJSON_AddNumberToObject(process, "count", static_cast<double>(m.texts.size()));
  cJSON* info = cJSON_AddArrayToObject(process, "info");
  for (const std::wstring& text : m.texts) {
    cJSON* entry = cJSON_CreateObject();
    AddAnsi(entry, "name", text);
    cJSON_AddNumberToObject(entry, "cpu_usage", 0);
    cJSON_AddStringToObject(entry, "mem", "125.00 MB");
    cJSON_AddItemToArray(info, entry);
  }
  cJSON_AddStringToObject(cJSON_AddObjectToObject(cJSON_AddObjectToObject(root, "coreDevice"), "cpu"), "vendor",
                          "GenuineIntel");
  if (m.withSystem) {
    cJSON* system = cJSON_AddObjectToObject(root, "system");
    cJSON_AddStringToObject(cJSON_AddObjectToObject(system, "os"), "osVersion", "Windows 7 Service Pack 1");
    cJSON* name = cJSON_AddObjectToObject(system, "name");
    AddAnsi(name, "computerName", m.computer);
    AddAnsi(name, "userName", m.user);
  }
  cJSON* card = cJSON_AddObjectToObject(cJSON_AddObjectToObject(root, "net"), "networkCard");
  cJSON* adapter = cJSON_CreateObject();
  cJSON_AddStringToObject(adapter, "name", "eth0");
  cJSON_AddStringToObject(adapter, "type", "IF_TYPE_ETHERNET_CSMACD");
  cJSON_AddStringToObject(adapter, "status", "avtive");
  cJSON* ip = cJSON_AddObjectToObject(adapter, "IP");
  cJSON* list = cJSON_AddArrayToObject(ip, "list");
  for (const auto& address : m.ip) {
    cJSON* entry = cJSON_CreateObject();
    cJSON_AddStringToObject(entry, "family", address.first);
    cJSON_AddStringToObject(entry, "addr", address.second.c_str());
    cJSON_AddItemToArray(list, entry);
  }
  cJSON_AddNumberToObject(ip, "count", static_cast<double>(m.ip.size()));
  cJSON_AddItemToArray(cJSON_AddArrayToObject(card, "list"), adapter);
  cJSON* devices = cJSON_AddArrayToObject(root, "devices");
  cJSON* device = cJSON_CreateObject();
  cJSON_AddStringToObject(device, "class", "Net");
  cJSON_AddStringToObject(device, "guid", "{4D36E972-E325-11CE-A586-08002BE10318}");
  cJSON* names = cJSON_AddArrayToObject(device, "list");
  for (const std::wstring& text : m.laterTexts)
    cJSON_AddItemToArray(names, cJSON_CreateString(InCodePage(text, utf8).c_str()));
  cJSON_AddItemToArray(devices, device);
  std::string printed = PrintedText(root);
  cJSON_Delete(root);
  return utf8 ? printed : ToUtf8(FromAnsi(printed).c_str());
}

Machine Redacted(Machine m) {
  if (!m.computer.empty()) m.computer = L"[computer]";
  if (!m.user.empty()) m.user = L"[user]";
  return m;
}
