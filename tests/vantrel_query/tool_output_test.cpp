// Messages to standard error go to the handle standard error is at the time
// of the write, whole and as UTF-8 with CR LF line ends when it is no console.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tool_output.h"

namespace {

std::wstring TempFilePath() {
  wchar_t folder[MAX_PATH], path[MAX_PATH];
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"vto", 0, path) == 0) return L"";
  return path;
}

std::string FileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<cannot open>";
  std::string bytes;
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
  CloseHandle(file);
  return bytes;
}

// Standard error made a file for the duration of a test.
struct ErrorToFile {
  std::wstring path = TempFilePath();
  HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ErrorToFile() { SetStdHandle(STD_ERROR_HANDLE, file); }
  ~ErrorToFile() {
    SetStdHandle(STD_ERROR_HANDLE, saved);
    CloseHandle(file);
    DeleteFileW(path.c_str());
  }
};

TEST(PrintError, WritesTheWholeMessageAsUtf8ToTheCurrentHandle) {
  const struct {
    const wchar_t* message;
    const char* bytes;
  } cases[] = {
      {L"vantrel-query: redacted 0 addresses\n", "vantrel-query: redacted 0 addresses\r\n"},
      {L"C:\\Users\\jos\u00e9\\\u8868\u793a\n", "C:\\Users\\jos\xc3\xa9\\\xe8\xa1\xa8\xe7\xa4\xba\r\n"},
  };
  for (const auto& c : cases) {
    ErrorToFile error;
    ASSERT_NE(error.file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(PrintError(c.message), 0u);
    EXPECT_EQ(FileBytes(error.path), c.bytes);
  }
}

TEST(PrintError, SaysWhenThereIsNoStandardError) {
  HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_ERROR_HANDLE, INVALID_HANDLE_VALUE);
  const DWORD error = PrintError(L"lost\n");
  SetStdHandle(STD_ERROR_HANDLE, saved);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
