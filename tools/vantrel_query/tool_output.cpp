#include "tool_output.h"

#include "utf8_text.h"

namespace {

DWORD WriteAll(HANDLE handle, const std::string& bytes) {
  const char* next = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = left < (1u << 20) ? static_cast<DWORD>(left) : (1u << 20);
    DWORD written = 0;
    if (!WriteFile(handle, next, chunk, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;  // success that wrote nothing would loop forever
    next += written;
    left -= written;
  }
  return 0;
}

}  // namespace

std::wstring SystemErrorText(DWORD error) {
  std::wstring text = L"error " + std::to_wstring(error);
  wchar_t* message = nullptr;
  DWORD units =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  if (units == 0 || message == nullptr) return text;
  std::wstring words(message, units);
  LocalFree(message);
  // The texts end in a full stop and a line end; the one insert of the file
  // errors (ERROR_BAD_EXE_FORMAT: "%1 is not a valid Win32 application") is
  // the file, which the message names already.
  while (!words.empty() &&
         (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' ' || words.back() == L'.')) {
    words.pop_back();
  }
  for (size_t at = words.find(L"%1"); at != std::wstring::npos; at = words.find(L"%1", at)) {
    words.replace(at, 2, L"the file");
  }
  return words.empty() ? text : text + L": " + words;
}

DWORD WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD error = WriteAll(file, bytes);
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  return error;
}

DWORD WriteStandardOutput(const std::string& bytes) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  return WriteAll(output, bytes);
}

DWORD CheckFileCanBeWritten(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  const bool made = GetLastError() != ERROR_ALREADY_EXISTS;
  CloseHandle(file);
  if (made) DeleteFileW(path.c_str());
  return 0;
}

DWORD CheckFolderTakesFile(const std::wstring& folder, const std::wstring& filePath) {
  DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
  return CheckFileCanBeWritten(filePath);
}

std::wstring FullPathName(const std::wstring& path) {
  DWORD units = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (units == 0) return path;
  std::wstring full(units, L'\0');
  units = GetFullPathNameW(path.c_str(), units, &full[0], nullptr);
  if (units == 0 || units >= full.size()) return path;
  full.resize(units);
  return full;
}

DWORD PrintError(const std::wstring& message) {
  HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(stream, &mode)) {
    if (!WriteConsoleW(stream, message.c_str(), static_cast<DWORD>(message.size()), &written, nullptr))
      return GetLastError();
    return 0;
  }
  // Line ends as a text-mode stream writes them.
  std::string bytes;
  for (char c : ToUtf8(message.c_str())) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return WriteAll(stream, bytes);
}
