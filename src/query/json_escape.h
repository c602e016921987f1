// How a report's strings escape a character, the one definition for the
// library's printer and the host's rewriting of reports and pages.
#pragma once

// The escape of an ASCII character that JSON requires escaped (quote,
// backslash, control characters: the short forms where JSON has one, else
// \u00XX) written into `out` (room for 7, terminated); its length, or 0 for
// a character that stands as itself. `htmlSafe` escapes '<', '>' and '&' as
// well, for a block inside a page's script element.
inline int JsonEscape(unsigned c, char out[7], bool htmlSafe = false) {
  static const char hex[] = "0123456789abcdef";
  char shortForm = 0;
  switch (c) {
    case '"': shortForm = '"'; break;
    case '\\': shortForm = '\\'; break;
    case '\b': shortForm = 'b'; break;
    case '\f': shortForm = 'f'; break;
    case '\n': shortForm = 'n'; break;
    case '\r': shortForm = 'r'; break;
    case '\t': shortForm = 't'; break;
    default: break;
  }
  if (shortForm != 0) {
    out[0] = '\\';
    out[1] = shortForm;
    out[2] = '\0';
    return 2;
  }
  if (c >= 0x20 && !(htmlSafe && (c == '<' || c == '>' || c == '&'))) return 0;
  out[0] = '\\';
  out[1] = 'u';
  out[2] = '0';
  out[3] = '0';
  out[4] = hex[(c >> 4) & 15];
  out[5] = hex[c & 15];
  out[6] = '\0';
  return 6;
}
