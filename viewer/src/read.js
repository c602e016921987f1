"use strict";
// Reading a file: its bytes as text, and the JSON reader that keeps each
// number's own text and tells a document cut short from one that is not JSON.

const { quotedText } = require("./visible.js");

// Bytes of a file as text: UTF-8 (as vantrel-query.exe writes it) or UTF-16
// with or without a byte-order mark (as a host may save the DLL's text).
function decodeBytes(bytes) {
  const n = bytes.length;
  if (n >= 3 && bytes[0] === 0xEF && bytes[1] === 0xBB && bytes[2] === 0xBF) {
    return decodeAs("utf-8", bytes.subarray(3), "UTF-8 with byte-order mark");
  }
  if (n >= 2 && bytes[0] === 0xFF && bytes[1] === 0xFE) return decodeAs("utf-16le", bytes.subarray(2), "UTF-16 LE with byte-order mark");
  if (n >= 2 && bytes[0] === 0xFE && bytes[1] === 0xFF) return decodeAs("utf-16be", bytes.subarray(2), "UTF-16 BE with byte-order mark");
  // Without a mark, UTF-16 shows as zero bytes in every other position
  // (the keys and layout of a report are ASCII); a few characters such as
  // U+4E00 put a zero on the other side too.
  let even = 0, odd = 0, probe = Math.min(n, 4096) & ~1;
  for (let i = 0; i < probe; i += 2) {
    if (bytes[i] === 0) even++;
    if (bytes[i + 1] === 0) odd++;
  }
  const half = probe / 2;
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
class JNum {
  constructor(value, raw) { this.value = value; this.raw = raw; }
}

class ParseFault {
  constructor(message, offset, truncated, tooDeep, trailing) {
    this.message = message; this.offset = offset; this.truncated = truncated; this.tooDeep = !!tooDeep; this.trailing = !!trailing;
  }
}

const MAX_DEPTH = 64;
const NUMBER = /-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?/y;
const SIMPLE_ESCAPES = { "\"": "\"", "\\": "\\", "/": "/", b: "\b", f: "\f", n: "\n", r: "\r", t: "\t" };

// Reads one JSON value from `text` at its start (after blanks); returns the
// value and the offset after it. Objects have no prototype, so keys such as
// "__proto__" stay plain keys; a key that comes twice is pushed, with its
// path, onto `duplicates`.
function readValue(text, duplicates) {
  let pos = 0, len = text.length, path = [];
  function fail(what, truncated) { throw new ParseFault(what, pos, !!truncated); }
  function tooDeep() { throw new ParseFault("the document nests deeper than " + MAX_DEPTH + " levels", pos, false, true); }
  function skip() {
    while (pos < len) {
      const c = text.charCodeAt(pos);
      if (c === 0x20 || c === 0x09 || c === 0x0A || c === 0x0D) pos++; else break;
    }
  }
  function expectMore(what) { if (pos >= len) fail("the text ends where " + what + " should follow", true); }
  function value(depth) {
    skip();
    expectMore("a value");
    const c = text[pos];
    if (c === "{") return object(depth + 1);
    if (c === "[") return array(depth + 1);
    if (c === "\"") return string();
    if (c === "-" || (c >= "0" && c <= "9")) return number();
    const words = ["true", "false", "null"], values = [true, false, null];
    for (let i = 0; i < 3; i++) {
      const w = words[i];
      if (text.startsWith(w, pos)) { pos += w.length; return values[i]; }
      if (pos + w.length > len && w.startsWith(text.slice(pos))) { pos = len; fail("the text ends inside the word " + w, true); }
    }
    fail("unexpected character " + quotedText(c));   // quoted as the page quotes names: an override shows as its escape
  }
  function object(depth) {
    if (depth > MAX_DEPTH) tooDeep();
    pos++;
    let obj = Object.create(null), first = true;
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
      const key = string();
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
    const arr = [];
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
    let out = "", start = pos;
    for (;;) {
      if (pos >= len) fail("the text ends inside a string", true);
      const ch = text.charCodeAt(pos);
      if (ch === 0x22) { out += text.slice(start, pos); pos++; return out; }
      if (ch < 0x20) fail("a control character inside a string");
      if (ch === 0x5C) {
        out += text.slice(start, pos);
        pos++;
        if (pos >= len) fail("the text ends inside a string", true);
        const e = text[pos];
        if (Object.prototype.hasOwnProperty.call(SIMPLE_ESCAPES, e)) { out += SIMPLE_ESCAPES[e]; pos++; }
        else if (e === "u") {
          const hex = text.slice(pos + 1, pos + 5);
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
    const m = NUMBER.exec(text);
    if (!m) {
      if (pos + 1 >= len) { pos = len; fail("the text ends inside a number", true); }
      fail("a malformed number");
    }
    const raw = m[0];
    pos += raw.length;
    // The pattern never ends in "." "e" "E" "+" "-": a number cut there leaves them after it.
    if (/^(\.|[eE][+-]?)$/.test(text.slice(pos))) { pos = len; fail("the text ends inside a number", true); }
    if (pos < len && /[.eE]/.test(text[pos])) fail("a malformed number");
    return new JNum(Number(raw), raw);
  }
  const result = value(0);
  skip();
  return { value: result, end: pos };
}

// A whole JSON document: nothing but blanks may follow it.
function parseJson(text, duplicates) {
  const read = readValue(text, duplicates);
  if (read.end < text.length) throw new ParseFault("more text after the end of the document", read.end, false);
  return read.value;
}

// A report as a file holds it, read strictly: after the document only
// blanks and NULs. A host that saves the DLL's text may save the NUL that
// ends it, or the whole result buffer (the report, its NUL, and whatever the
// buffer held beyond): the text ends at the first NUL, and anything else
// after it is named in `trailing` (not part of the report). Text after the
// document before any NUL (a log's time stamp after its leading "2026", a
// second document) is no report: a ParseFault with `trailing` set.
function readReport(text) {
  const duplicates = [];
  const read = readValue(text, duplicates);
  const rest = text.slice(read.end);
  let trailing = "";
  if (rest !== "" && rest[0] !== "\u0000") {
    throw new ParseFault("more text after the end of the document: " + rest.replace(/\u0000+$/, "").length + " characters", read.end, false, false, true);
  }
  const beyond = rest.replace(/^\u0000+/, "");
  if (!/^\u0000*$/.test(beyond)) {
    trailing = "After the report and the NUL that ends it, the file holds " + beyond.replace(/\u0000+$/, "").length +
      " more characters that are not NULs (not part of the report; not shown).";
  }
  return { report: read.value, duplicates: duplicates, end: read.end, trailing: trailing };
}

// The sentence the page shows for a report the reader refuses.
function faultText(text, e) {
  const where = lineAndColumn(text, e.offset);
  if (e.truncated) return "The report is cut short (truncated): " + e.message + " (" + where + ", after " + text.length + " characters). The file is incomplete; ask for the whole report.";
  if (e.tooDeep) return "This JSON document nests too deep for a report: " + e.message + " at " + where + ".";
  if (e.trailing) {
    return "This is not a Vantrel report: the file holds " + e.message + " (from " + where +
      "); a report is one JSON document, followed by nothing but blanks and NULs.";
  }
  return "This is not a JSON document, so not a Vantrel report: " + e.message + " at " + where + ".";
}

function lineAndColumn(text, offset) {
  let line = 1, col = 1;
  for (let i = 0; i < offset && i < text.length; i++) {
    if (text[i] === "\n") { line++; col = 1; } else col++;
  }
  return "line " + line + ", column " + col;
}

module.exports = { decodeBytes, JNum, ParseFault, parseJson, readReport, lineAndColumn, faultText };
