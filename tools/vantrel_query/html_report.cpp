// The --html page of vantrel-query: the viewer compiled in (viewer_html.cpp,
// generated from the assembled dist/vantrel-report.html) with the report and the log
// block put into its two script elements.
#include "html_report.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "query/diagnostic_log_name.h"
#include "query/json_escape.h"
#include "utf8_text.h"

extern const unsigned char kViewerHtml[];
extern const size_t kViewerHtmlSize;

namespace {

const wchar_t* const kLogName = kDiagnosticLogNameWide;
const char kReportSlot[] = "<script type=\"application/json\" id=\"vantrel-report\"></script>";
const char kLogSlot[] = "<script type=\"text/plain\" id=\"vantrel-log\"></script>";

// Nothing in an embedded block may close its script element or open a
// comment in it: '<' (and, for good measure, '>' and '&') are written as
// JSON escapes, which the page's JSON reading turns back.
void AppendHtmlSafeJsonChar(std::string& out, unsigned char c) {
  char escaped[7];
  if (JsonEscape(c, escaped, true) > 0) out += escaped;
  else out += static_cast<char>(c);
}

// The report is JSON already; '<', '>' and '&' stand only inside its strings,
// where the escapes mean the same characters.
std::string ReportBlock(const std::string& report) {
  std::string out;
  out.reserve(report.size() + 64);
  for (unsigned char c : report) {
    if (c == '<' || c == '>' || c == '&') AppendHtmlSafeJsonChar(out, c);
    else out += static_cast<char>(c);
  }
  return out;
}

// The log as one JSON string (the page reads it with data-encoding="json").
std::string LogBlock(const std::string& log) {
  std::string out = "\"";
  out.reserve(log.size() + 64);
  for (unsigned char c : log) AppendHtmlSafeJsonChar(out, c);
  return out + "\"";
}

bool ReplaceOnce(std::string& page, const std::string& slot, const std::string& element) {
  size_t at = page.find(slot);
  if (at == std::string::npos) return false;
  page.replace(at, slot.size(), element);
  return true;
}

std::string AnsiToUtf8(const std::vector<char>& bytes) {
  if (bytes.empty()) return "";
  int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (units <= 0) return "";
  std::wstring wide(units, L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], units);
  return ToUtf8(wide.c_str());
}

}  // namespace

uint64_t DiagnosticLogSize() {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!GetFileAttributesExW(kLogName, GetFileExInfoStandard, &data)) return 0;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string DiagnosticLogSince(uint64_t start) {
  HANDLE file = CreateFileW(kLogName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  LARGE_INTEGER size = {};
  std::vector<char> bytes;
  if (GetFileSizeEx(file, &size)) {
    uint64_t end = static_cast<uint64_t>(size.QuadPart);
    if (end < start) start = 0;
    LARGE_INTEGER from = {};
    from.QuadPart = static_cast<LONGLONG>(start);
    if (end > start && end - start < 0x7fffffff && SetFilePointerEx(file, from, nullptr, FILE_BEGIN)) {
      bytes.resize(static_cast<size_t>(end - start));
      DWORD got = 0;
      if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
      bytes.resize(got);
    }
  }
  CloseHandle(file);
  return AnsiToUtf8(bytes);
}

std::string BuildHtmlReport(const std::string& reportUtf8, const std::string& logUtf8) {
  std::string page(reinterpret_cast<const char*>(kViewerHtml), kViewerHtmlSize);
  std::string report =
      "<script type=\"application/json\" id=\"vantrel-report\">" + ReportBlock(reportUtf8) + "</script>";
  std::string log =
      "<script type=\"text/plain\" id=\"vantrel-log\" data-encoding=\"json\">" + LogBlock(logUtf8) + "</script>";
  if (!ReplaceOnce(page, kReportSlot, report) || !ReplaceOnce(page, kLogSlot, log)) return "";
  return page;
}
