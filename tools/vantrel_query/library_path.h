// Where vantrel-query loads Vantrel.dll from: the folder of its own program
// file, never wherever a search by bare name would find one (the current
// directory, the path), where a planted DLL could wait.
#pragma once

#include <string>

// The library beside the program at `programPath`; false when that path
// names no folder (empty, or a bare file name).
inline bool LibraryPathBeside(const std::wstring& programPath, std::wstring* libraryPath) {
  size_t slash = programPath.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return false;
  *libraryPath = programPath.substr(0, slash + 1) + L"Vantrel.dll";
  return true;
}
