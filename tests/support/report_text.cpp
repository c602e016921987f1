#include "report_text.h"

#include <windows.h>

#include "cJSON.h"
#include "query/report_printer.h"
#include "utf16_text.h"

std::string PrintedText(const cJSON* item) {
  char* text = PrintReport(item);
  std::string result = text ? text : "";
  FreeReportText(text);
  return result;
}

std::string ToAnsi(const std::wstring& text) {
  if (text.empty()) return "";
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::wstring FromAnsi(const std::string& text) {
  if (text.empty()) return L"";
  int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

cJSON* ParseReport(const wchar_t* report) { return cJSON_Parse(ToAnsi(report).c_str()); }

std::string ReadFileBytes(const std::string& path) { return ReadFileBytes(FromAnsi(path)); }

std::vector<std::string> LogFileLines(const std::string& path) {
  std::string bytes = ReadFileBytes(path);
  std::vector<std::string> lines;
  size_t start = 0, end;
  while ((end = bytes.find("\r\n", start)) != std::string::npos) {
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  // A last line without CR LF is kept with a mark, so that it cannot pass.
  if (start < bytes.size()) lines.push_back(bytes.substr(start) + "<no CR LF>");
  return lines;
}
