"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const read = require("../../viewer/src/read.js");
const { RESULT_BUFFER_UNITS } = require("../../viewer/src/shape.js");
const { reportText } = require("./report_fixture.js");

const TEXT = reportText();
const BUFFER_BYTES = 2 * RESULT_BUFFER_UNITS;   // the library's result buffer

function utf16(text, bom) {
  const bytes = Buffer.from(text, "utf16le");
  return bom ? Buffer.concat([Buffer.from([0xFF, 0xFE]), bytes]) : bytes;
}
function inBuffer(text, leftover) {
  const buffer = Buffer.alloc(BUFFER_BYTES);
  if (leftover) Buffer.from(leftover, "utf16le").copy(buffer);
  Buffer.from(text + "\u0000", "utf16le").copy(buffer);
  return new Uint8Array(buffer);
}

test("a number keeps its own text, and any JSON number is read", () => {
  const digits = "9".repeat(400);
  const cases = [
    ["2.450000", 2.45], ["-1", -1], ["0", 0], ["1e308", 1e308], ["1E+2", 100], [digits, Infinity], ["-" + digits + ".5e-3", -Infinity],
  ];
  for (const [raw, value] of cases) {
    const v = read.parseJson('{"freq": ' + raw + "}").freq;
    assert.ok(v instanceof read.JNum, raw);
    assert.equal(v.raw, raw);
    assert.equal(v.value, value);
  }
});

test("a cut-short document is told from one that is not JSON", () => {
  const cases = [
    // [text, truncated, message part]
    [TEXT.slice(0, TEXT.length / 2), true, ""],
    ['{"a": 1', true, "ends"],
    ['{"a": "x', true, "inside a string"],
    ['{"a": tr', true, "inside the word true"],
    ['{"a": 12.', true, "inside a number"],
    ["[1.5e+", true, "inside a number"],
    ["[1.5e", true, "inside a number"],
    ["[-", true, "inside a number"],
    ["[1.5e+]", false, "malformed number"],
    ["Not a report", false, "unexpected character"],
    ['{"a": 01}', false, "expected , or }"],
    ['{"a": 1.e5}', false, "malformed number"],
    ["[".repeat(100), false, "nests deeper than"],
    ['{"a": "\u0001"}', false, "control character"],
  ];
  for (const [text, truncated, part] of cases) {
    assert.throws(() => read.parseJson(text), (e) => e instanceof read.ParseFault && e.truncated === truncated && e.message.includes(part), text.slice(0, 40));
  }
});

test("the page's sentence tells a cut, a too deep and a broken document apart", () => {
  const cases = [
    // [text, start of the sentence]
    ["[1.5e+", "The report is cut short (truncated): the text ends inside a number"],
    ["[".repeat(65) + "]".repeat(65), "This JSON document nests too deep for a report: the document nests deeper than 64 levels"],
    ["Not a report", "This is not a JSON document, so not a Vantrel report: unexpected character"],
    // Strictly one document: only blanks and NULs may follow it.
    ["{\"system\": {}}}", "This is not a Vantrel report: the file holds more text after the end of the document: 1 characters (from line 1, column 15)"],
    ["{} {}", "This is not a Vantrel report: the file holds more text after the end of the document: 2 characters"],
    ["2026/12/22  15: 8:13\r\n Begin detect_query\r\n", "This is not a Vantrel report: the file holds more text after the end of the document"],
  ];
  for (const [text, start] of cases) {
    assert.throws(() => read.readReport(text), (e) => read.faultText(text, e).startsWith(start), text.slice(0, 40));
  }
  assert.ok(read.readReport("[".repeat(64) + "]".repeat(64)).report);
  // A stray direction override is named by its escape: it cannot turn the place after it round.
  assert.throws(() => read.readReport("{\"a\": \u202E1}"), (e) => read.faultText("{\"a\": \u202E1}", e) ===
    "This is not a JSON document, so not a Vantrel report: unexpected character \u201c\\u202E\u201d at line 1, column 7.");
});

test("duplicate keys are named with their path, and __proto__ stays a key", () => {
  const r = read.readReport('{"system": {"os": 1, "os": 2}, "__proto__": {"x": 1}}');
  assert.deepEqual(r.duplicates, [["system", "os"]]);
  assert.equal(r.report.system.os.raw, "2");
  assert.equal(r.report.__proto__.x.raw, "1");
  assert.equal(Object.getPrototypeOf(r.report), null);
});

test("a report followed by NULs is read whole; after its NUL anything else is named", () => {
  const cases = [
    // [what, bytes, trailing note part ("" for none)]
    ["the NUL that ends the text, UTF-16", utf16(TEXT + "\u0000", true), ""],
    ["the whole result buffer, UTF-16 without a mark", inBuffer(TEXT), ""],
    ["the whole result buffer over a longer earlier report", inBuffer(TEXT, TEXT + TEXT.slice(0, 2160)), "After the report and the NUL that ends it, the file holds 2159 more characters"],
    ["one NUL after UTF-8", Buffer.from(TEXT + "\u0000", "utf8"), ""],
    ["a stray last byte of UTF-16", Buffer.concat([utf16(TEXT, true), Buffer.from([0x20])]), ""],
  ];
  for (const [what, bytes, part] of cases) {
    const decoded = read.decodeBytes(new Uint8Array(bytes));
    const r = read.readReport(decoded.text);
    assert.equal(r.report.system.os.osVersion, "Windows 7 Service Pack 1", what);
    if (part) assert.ok(r.trailing.includes(part), what + ": " + r.trailing);
    else assert.equal(r.trailing, "", what);
  }
  assert.match(read.decodeBytes(new Uint8Array(Buffer.concat([utf16(TEXT, true), Buffer.from([0x20])]))).note, /odd number of bytes/);
  // The strict reader still refuses what follows a document.
  assert.throws(() => read.parseJson(TEXT + "\u0000"), (e) => e instanceof read.ParseFault && /more text/.test(e.message));
});

test("bytes are decoded as the file comes", () => {
  const text = '{"process": {"name": "\u30c6\u30b9\u30c8 \u4e00\u3000.exe", "mem": "2.00 MB"}}';
  const cases = [
    [Buffer.from(text, "utf8"), "UTF-8"],
    [Buffer.concat([Buffer.from([0xEF, 0xBB, 0xBF]), Buffer.from(text, "utf8")]), "UTF-8 with byte-order mark"],
    [utf16(text, false), "UTF-16 LE"],
    [utf16(text, true), "UTF-16 LE with byte-order mark"],
    [Buffer.from(utf16(text, false)).swap16(), "UTF-16 BE"],
  ];
  for (const [bytes, encoding] of cases) {
    const d = read.decodeBytes(new Uint8Array(bytes));
    assert.equal(d.encoding, encoding);
    assert.equal(d.text, text);
    assert.equal(d.note, "");
  }
  const latin = read.decodeBytes(new Uint8Array([0x7B, 0x22, 0xE9, 0x22, 0x7D]));
  assert.equal(latin.encoding, "Windows-1252");
  assert.equal(latin.text, '{"\u00e9"}');
});
