#include "query/system_library_path.h"

#include <cwchar>

bool CompleteSystemLibraryPath(wchar_t* path, UINT units, UINT answered, const wchar_t* name) {
  if (answered == 0 || answered >= units) return false;
  size_t length = answered;
  bool separated = path[length - 1] == L'\\';
  size_t nameLength = wcslen(name);
  if (length + (separated ? 0 : 1) + nameLength >= units) return false;
  if (!separated) path[length++] = L'\\';
  wmemcpy(path + length, name, nameLength + 1);
  return true;
}
