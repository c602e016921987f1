// What the command-line tools write: whole files under UTF-16 paths, the
// standard output, and messages to standard error, so that any file or
// folder name works. Writes go straight to WriteFile, unbuffered: each one is
// checked, and no buffered rest is left for a later flush to lose.
#pragma once

#include <windows.h>

#include <string>

// "error 3: Path not found": the number with the system's text for it.
std::wstring SystemErrorText(DWORD error);

// Writes `bytes` as the whole content of the file at `path`; 0, or the
// system's error when it cannot be created, written or closed.
DWORD WriteWholeFile(const std::wstring& path, const std::string& bytes);

// Writes `bytes` to standard output; 0 or the system's error.
DWORD WriteStandardOutput(const std::string& bytes);

// Whether WriteWholeFile could create or replace the file at `path`, asked
// before the work whose result goes there: 0 or the system's error. The file
// is opened without truncating it, and removed again when this made it.
DWORD CheckFileCanBeWritten(const std::wstring& path);

// Whether `folder` is an existing folder and the file `filePath` in it can be
// written: 0 or the system's error.
DWORD CheckFolderTakesFile(const std::wstring& folder, const std::wstring& filePath);

// The absolute form of `path` (the path itself when the system cannot say).
std::wstring FullPathName(const std::wstring& path);

// A console shows the message as it is; a pipe or file gets it as UTF-8,
// like the report on standard output, with CR LF line ends. 0 or the
// system's error, for a caller that has somewhere else to say it.
DWORD PrintError(const std::wstring& message);
