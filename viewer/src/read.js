"use strict";
// Reading a file: its bytes as text, and the JSON reader that keeps each
// number's own text and tells a document cut short from one that is not JSON.

// Bytes of a file as text: UTF-8 (as vantrel-query.exe writes it) or UTF-16
// with or without a byte-order mark (as a host may save the DLL's text).
function decodeBytes(bytes) {
  var n = bytes.length;
  if (n >= 3 && bytes[0] === 0xEF && bytes[1] === 0xBB && bytes[2] === 0xBF) {
    return decodeAs("utf-8", bytes.subarray(3), "UTF-8 with byte-order mark");
  }
  if (n >= 2 && bytes[0] === 0xFF && bytes[1] === 0xFE) return decodeAs("utf-16le", bytes.subarray(2), "UTF-16 LE with byte-order mark");
  if (n >= 2 && bytes[0] === 0xFE && bytes[1] === 0xFF) return decodeAs("utf-16be", bytes.subarray(2), "UTF-16 BE with byte-order mark");
  // Without a mark, UTF-16 shows as zero bytes in every other position
  // (the keys and layout of a report are ASCII); a few characters such as
  // U+4E00 put a zero on the other side too.
  var even = 0, odd = 0, probe = Math.min(n, 4096) & ~1;
  for (var i = 0; i < probe; i += 2) {
    if (bytes[i] === 0) even++;
    if (bytes[i + 1] === 0) odd++;
  }
  var half = probe / 2;
  if (half > 0 && odd > half * 0.3 && even * 10 < odd) return decodeAs("utf-16le", bytes, "UTF-16 LE");
  if (half > 0 && even > half * 0.3 && odd * 10 < even) return decodeAs("utf-16be", bytes, "UTF-16 BE");
  return decodeAs("utf-8", bytes, "UTF-8");
}

function decodeAs(encoding, bytes, label) {
  if (encoding.indexOf("utf-16") === 0 && bytes.length % 2 === 1) {
    return { text: new TextDecoder(encoding).decode(bytes.subarray(0, bytes.length - 1)), encoding: label,
             note: "The file has an odd number of bytes for UTF-16 text: its last byte is left out." };
  }
  try {
    return { text: new TextDecoder(encoding, { fatal: true, ignoreBOM: true }).decode(bytes), encoding: label, note: "" };
  } catch (e) {
    if (encoding === "utf-8") {
      return { text: new TextDecoder("windows-1252").decode(bytes), encoding: "Windows-1252",
               note: "The file is not valid UTF-8 text; it is shown as Windows-1252, so letters outside ASCII may be wrong." };
    }
    return { text: new TextDecoder(encoding).decode(bytes), encoding: label,
             note: "The file is not valid " + label + " text; unreadable characters are shown as \uFFFD." };
  }
}

// A number as the report writes it: the value and its own text ("2.450000").
function JNum(value, raw) { this.value = value; this.raw = raw; }

function ParseFault(message, offset, truncated, tooDeep) {
  this.message = message; this.offset = offset; this.truncated = truncated; this.tooDeep = !!tooDeep;
}

var MAX_DEPTH = 64;
var NUMBER = /-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?/y;
var SIMPLE_ESCAPES = { "\"": "\"", "\\": "\\", "/": "/", b: "\b", f: "\f", n: "\n", r: "\r", t: "\t" };

// Reads one JSON value from `text` at its start (after blanks); returns the
// value and the offset after it. Objects have no prototype, so keys such as
// "__proto__" stay plain keys; a key that comes twice is pushed, with its
// path, onto `duplicates`.
function readValue(text, duplicates) {
  var pos = 0, len = text.length, path = [];
  function fail(what, truncated) { throw new ParseFault(what, pos, !!truncated); }
  function tooDeep() { throw new ParseFault("the document nests deeper than " + MAX_DEPTH + " levels", pos, false, true); }
  function skip() {
    while (pos < len) {
      var c = text.charCodeAt(pos);
      if (c === 0x20 || c === 0x09 || c === 0x0A || c === 0x0D) pos++; else break;
    }
  }
  function expectMore(what) { if (pos >= len) fail("the text ends where " + what + " should follow", true); }
  function value(depth) {
    skip();
    expectMore("a value");
    var c = text[pos];
    if (c === "{") return object(depth + 1);
    if (c === "[") return array(depth + 1);
    if (c === "\"") return string();
    if (c === "-" || (c >= "0" && c <= "9")) return number();
    var words = ["true", "false", "null"], values = [true, false, null];
    for (var i = 0; i < 3; i++) {
      var w = words[i];
      if (text.substr(pos, w.length) === w) { pos += w.length; return values[i]; }
      if (pos + w.length > len && w.indexOf(text.substr(pos)) === 0) { pos = len; fail("the text ends inside the word " + w, true); }
    }
    fail("unexpected character " + JSON.stringify(c));
  }
  function object(depth) {
    if (depth > MAX_DEPTH) tooDeep();
    pos++;
    var obj = Object.create(null), first = true;
    for (;;) {
      skip();
      expectMore(first ? "a key or }" : ", or }");
      if (text[pos] === "}") { pos++; return obj; }
      if (!first) {
        if (text[pos] !== ",") fail("expected , or } after a member");
        pos++;
        skip();
        expectMore("a key");
      }
      if (text[pos] !== "\"") fail("expected a key in double quotes");
      var key = string();
      skip();
      expectMore(":");
      if (text[pos] !== ":") fail("expected : after a key");
      pos++;
      path.push(key);
      if (duplicates && Object.prototype.hasOwnProperty.call(obj, key)) duplicates.push(path.slice());
      obj[key] = value(depth);
      path.pop();
      first = false;
    }
  }
  function array(depth) {
    if (depth > MAX_DEPTH) tooDeep();
    pos++;
    var arr = [];
    for (;;) {
      skip();
      expectMore(arr.length ? ", or ]" : "a value or ]");
      if (text[pos] === "]") { pos++; return arr; }
      if (arr.length) {
        if (text[pos] !== ",") fail("expected , or ] after an element");
        pos++;
      }
      path.push(arr.length);
      arr.push(value(depth));
      path.pop();
    }
  }
  function string() {
    pos++;
    var out = "", start = pos;
    for (;;) {
      if (pos >= len) fail("the text ends inside a string", true);
      var ch = text.charCodeAt(pos);
      if (ch === 0x22) { out += text.slice(start, pos); pos++; return out; }
      if (ch < 0x20) fail("a control character inside a string");
      if (ch === 0x5C) {
        out += text.slice(start, pos);
        pos++;
        if (pos >= len) fail("the text ends inside a string", true);
        var e = text[pos];
        if (Object.prototype.hasOwnProperty.call(SIMPLE_ESCAPES, e)) { out += SIMPLE_ESCAPES[e]; pos++; }
        else if (e === "u") {
          var hex = text.substr(pos + 1, 4);
          if (hex.length < 4 && pos + 1 + hex.length >= len && /^[0-9a-fA-F]*$/.test(hex)) { pos = len; fail("the text ends inside a string", true); }
          if (!/^[0-9a-fA-F]{4}$/.test(hex)) fail("a bad \\u escape");
          out += String.fromCharCode(parseInt(hex, 16));
          pos += 5;
        } else fail("a bad escape \\" + e);
        start = pos;
      } else pos++;
    }
  }
  // Any number JSON allows, of any length; the value is what JavaScript makes
  // of it (a 400-digit number reads as 1e399, its text stays whole).
  function number() {
    NUMBER.lastIndex = pos;
    var m = NUMBER.exec(text);
    if (!m) {
      if (pos + 1 >= len) { pos = len; fail("the text ends inside a number", true); }
      fail("a malformed number");
    }
    var raw = m[0];
    pos += raw.length;
    // The pattern never ends in "." "e" "E" "+" "-": a number cut there leaves them after it.
    if (/^(\.|[eE][+-]?)$/.test(text.slice(pos))) { pos = len; fail("the text ends inside a number", true); }
    if (pos < len && /[.eE]/.test(text[pos])) fail("a malformed number");
    return new JNum(Number(raw), raw);
  }
  var result = value(0);
  skip();
  return { value: result, end: pos };
}

// A whole JSON document: nothing but blanks may follow it.
function parseJson(text, duplicates) {
  var read = readValue(text, duplicates);
  if (read.end < text.length) throw new ParseFault("more text after the end of the document", read.end, false);
  return read.value;
}

// A report as a file holds it. A host that saves the DLL's text may save the
// NUL that ends it, or the whole result buffer (the report, its NUL, and
// whatever the buffer held beyond); NULs after the report are taken as that
// buffer's end. Anything else after the document is named in `trailing`, and
// the document (the text up to `end`) is read all the same.
function readReport(text) {
  var duplicates = [];
  var read = readValue(text, duplicates);
  var rest = text.slice(read.end), trailing = "";
  if (rest !== "") {
    var nul = rest[0] === "\u0000";
    var beyond = nul ? rest.replace(/^\u0000+/, "") : rest;
    if (beyond !== "" && !/^\u0000*$/.test(beyond)) {
      var length = beyond.replace(/\u0000+$/, "").length;
      trailing = nul
        ? "After the report and the NUL that ends it, the file holds " + length + " more characters that are not NULs (not part of the report; not shown)."
        : "The file holds more text after the end of the document: " + length + " characters (not part of the report; not shown).";
    }
  }
  return { report: read.value, duplicates: duplicates, end: read.end, trailing: trailing };
}

// The sentence the page shows for a report the reader refuses.
function faultText(text, e) {
  var where = lineAndColumn(text, e.offset);
  if (e.truncated) return "The report is cut short (truncated): " + e.message + " (" + where + ", after " + text.length + " characters). The file is incomplete; ask for the whole report.";
  if (e.tooDeep) return "This JSON document nests too deep for a report: " + e.message + " at " + where + ".";
  return "This is not a JSON document, so not a Vantrel report: " + e.message + " at " + where + ".";
}

function lineAndColumn(text, offset) {
  var line = 1, col = 1;
  for (var i = 0; i < offset && i < text.length; i++) {
    if (text[i] === "\n") { line++; col = 1; } else col++;
  }
  return "line " + line + ", column " + col;
}

module.exports = { decodeBytes: decodeBytes, JNum: JNum, ParseFault: ParseFault, parseJson: parseJson,
                   readReport: readReport, lineAndColumn: lineAndColumn, faultText: faultText };
