// ansi-text-probe: texts of the ANSI code page through the library's own
// steps, for tests/library/test_ansi_text.py, which reads the result
// with Python's JSON parser.
//
//   ansi_text_probe.exe CASES
//
// CASES is a UTF-8 file, one case a line: NAME, BOUND and pieces, separated
// by tabs. A piece "t:HEX" is UTF-8 text, in hexadecimal, converted to the
// ANSI code page as a member of the report gets it (AddAnsiStringFromWide);
// a piece "x:HEX" is raw bytes. BOUND is one of
//   0    no bound;
//   N    the bytes are put into a zeroed buffer of N bytes as a platform fills
//        one (at most N bytes, terminated or not) and cut there by
//        TerminateAnsiText (the device class and display texts);
//   fN   the bytes are cut to AnsiFitLength of N (the process name's 127);
//   wN   each text piece is converted by WideToAnsi into N bytes of room.
//
// Standard output, UTF-8: the code page, then one line of JSON giving each
// case's bytes in hexadecimal as they went into the report (written here,
// not by the printer), then the report: an object with one string member a
// case, printed by the report printer and converted to UTF-16 by StoreResult.
// Exit status 0, or 2 when CASES cannot be read.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cJSON.h"
#include "query/ansi_characters.h"
#include "query/query_run.h"
#include "query/report_printer.h"
#include "query/text_helpers.h"
#include "report_text.h"
#include "utf8_text.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0, end;
  while ((end = text.find(separator, start)) != std::string::npos) {
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The ANSI form as a member of the report gets it.
std::string ConvertedText(const std::string& utf8) {
  cJSON* object = cJSON_CreateObject();
  AddAnsiStringFromWide(object, "text", FromUtf8(utf8).c_str());
  const char* member = cJSON_GetStringValue(cJSON_GetObjectItem(object, "text"));
  if (member == nullptr) {
    fprintf(stderr, "ansi_text_probe: the report member for \"%s\" was not made\n", utf8.c_str());
    exit(2);
  }
  std::string text = member;
  cJSON_Delete(object);
  return text;
}

// The ANSI form converted into `room` bytes.
std::string ConvertedText(const std::string& utf8, int room) {
  std::vector<char> buffer(room + 1, '\0');
  WideToAnsi(buffer.data(), FromUtf8(utf8).c_str(), room);
  return buffer.data();
}

std::string RawBytes(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::string CutAtBound(const std::string& bytes, size_t bound) {
  std::vector<char> buffer(bound, '\0');
  bytes.copy(buffer.data(), bound < bytes.size() ? bound : bytes.size());
  TerminateAnsiText(buffer.data(), bound);
  return buffer.data();
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  char pair[3];
  for (unsigned char byte : bytes) {
    _snprintf(pair, sizeof pair, "%02x", byte);
    hex.append(pair, 2);
  }
  return hex;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file = argc > 1 ? ReadFileBytes(argv[1]) : "";
  if (file.empty()) {
    fprintf(stderr, "ansi_text_probe: cannot read the cases\n");
    return 2;
  }
  cJSON* root = cJSON_CreateObject();
  std::string hexLine = "{";
  for (const std::string& line : Split(file, '\n')) {
    std::vector<std::string> fields = Split(line, '\t');
    if (fields.size() < 2) continue;
    const std::string& boundField = fields[1];
    char boundKind = boundField[0] == 'f' || boundField[0] == 'w' ? boundField[0] : 'n';
    size_t bound = std::stoul(boundField.substr(boundKind == 'n' ? 0 : 1));
    std::string bytes;
    for (size_t i = 2; i < fields.size(); ++i) {
      const std::string& piece = fields[i];
      std::string pieceBytes = RawBytes(piece.substr(2));
      if (piece.compare(0, 2, "t:") != 0) bytes += pieceBytes;
      else if (boundKind == 'w') bytes += ConvertedText(pieceBytes, static_cast<int>(bound));
      else bytes += ConvertedText(pieceBytes);
    }
    if (boundKind == 'f') bytes.resize(AnsiFitLength(bytes.c_str(), bound));
    if (boundKind == 'n' && bound != 0) bytes = CutAtBound(bytes, bound);
    cJSON_AddItemToObject(root, fields[0].c_str(), cJSON_CreateString(bytes.c_str()));
    hexLine += (hexLine.size() > 1 ? ", \"" : "\"") + fields[0] + "\": \"" + Hex(bytes) + "\"";
  }
  hexLine += "}";

  char* text = PrintReport(root);
  StoreResult(text);
  FreeReportText(text);
  cJSON_Delete(root);
  _setmode(_fileno(stdout), _O_BINARY);
  printf("%u\n%s\n%s\n", GetACP(), hexLine.c_str(), ToUtf8(ResultBuffer).c_str());
  return 0;
}
