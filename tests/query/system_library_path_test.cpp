#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "query/system_library_path.h"

namespace {

std::string Narrow(const wchar_t* text) {
  std::string narrow;
  for (; *text != L'\0'; ++text) narrow += static_cast<char>(*text);
  return narrow;
}

// What GetSystemDirectoryW(path, units) leaves: the folder and its length
// where it fits, else nothing written and the units it would need.
UINT AnswerLike(wchar_t* path, UINT units, const std::wstring& folder) {
  if (folder.size() >= units) return static_cast<UINT>(folder.size() + 1);
  wmemcpy(path, folder.c_str(), folder.size() + 1);
  return static_cast<UINT>(folder.size());
}

TEST(SystemLibraryPath, OneSeparatorBetweenTheFolderAndTheName) {
  const struct {
    std::wstring folder;
    const char* path;
  } cases[] = {
      {L"C:\\windows\\system32", "C:\\windows\\system32\\ntdll.dll"},
      {L"C:\\", "C:\\ntdll.dll"},  // a root folder ends with its separator
      {L"D:\\WINNT\\SysWOW64", "D:\\WINNT\\SysWOW64\\ntdll.dll"},
  };
  for (const auto& c : cases) {
    wchar_t path[kSystemLibraryPathUnits];
    UINT answered = AnswerLike(path, kSystemLibraryPathUnits, c.folder);
    ASSERT_TRUE(CompleteSystemLibraryPath(path, kSystemLibraryPathUnits, answered, L"ntdll.dll")) << c.path;
    EXPECT_EQ(Narrow(path), c.path);
  }
}

// 0 is GetSystemDirectoryW's failure; the room or more, a folder that did
// not fit and was not written; a name must fit with its terminator.
TEST(SystemLibraryPath, UnknownFolderOrNoRoomIsAFailure) {
  const UINT units = 20;
  const struct {
    const char* what;
    std::wstring folder;  // empty: the call failed
    const wchar_t* name;
    bool ok;
  } cases[] = {
      {"the call failed", L"", L"a.dll", false},
      {"the folder needs one unit more than the room", std::wstring(units, L'f'), L"a.dll", false},
      {"the folder fills the room but for its terminator", std::wstring(units - 1, L'f'), L"a.dll", false},
      {"the name needs one unit more", L"C:\\abcdefgh", L"abcdefgh", false},
      {"the name fits with its terminator", L"C:\\abcdefgh", L"abcdefg", true},
      {"no separator added before the name", L"C:\\abcdefgh\\", L"abcdefg", true},
  };
  for (const auto& c : cases) {
    wchar_t path[units];
    wmemset(path, L'#', units);
    UINT answered = c.folder.empty() ? 0 : AnswerLike(path, units, c.folder);
    EXPECT_EQ(CompleteSystemLibraryPath(path, units, answered, c.name), c.ok) << c.what;
    if (!c.ok) continue;
    std::wstring expected = (c.folder.back() == L'\\' ? c.folder : c.folder + L"\\") + c.name;
    EXPECT_EQ(Narrow(path), Narrow(expected.c_str())) << c.what;
  }
}

}  // namespace
