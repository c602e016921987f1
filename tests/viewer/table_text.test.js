"use strict";
// The CSV and the copied text, read back by an independent reader: Python's
// csv module, fed the bytes a saved file would hold.
const test = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");

const { tableAsText, tableAsCsv, csvFileBytes } = require("../../viewer/src/table_text.js");
const { num } = require("./report_fixture.js");

// Python reads the bytes as a file opened with newline="" and prints the rows as JSON.
function pythonRows(bytes, dialect) {
  const program = "import csv, io, json, sys\n" +
    "text = sys.stdin.buffer.read().decode('utf-8-sig')\n" +
    "kw = {'delimiter': '\\t', 'quoting': csv.QUOTE_NONE} if sys.argv[1] == 'tab' else {}\n" +
    "print(json.dumps(list(csv.reader(io.StringIO(text, newline=''), **kw))))\n";
  return JSON.parse(execFileSync("python3", ["-c", program, dialect], { input: Buffer.from(bytes) }).toString("ascii"));
}

// Each cell, and the text a reader must get back from the CSV.
const CELLS = [
  ["svchost.exe", "svchost.exe"],
  ["name, with commas", "name, with commas"],
  ["say \"hello\"", "say \"hello\""],
  ["\"", "\""],
  ["two\nlines", "two\nlines"],
  ["windows\r\nline end", "windows\r\nline end"],
  ["lone\rCR", "lone\rCR"],
  ["\u30d7\u30ed\u30bb\u30b9\u540d.exe", "\u30d7\u30ed\u30bb\u30b9\u540d.exe"],          // Japanese
  ["\u4e2d\u6587,\u8bbe\u5907", "\u4e2d\u6587,\u8bbe\u5907"],                            // Chinese with a comma
  ["\ud55c\uad6d\uc5b4 \"\uc7a5\uce58\"", "\ud55c\uad6d\uc5b4 \"\uc7a5\uce58\""],        // Korean with quotes
  ["\u8868\u793a", "\u8868\u793a"],                                                      // 0x5C as a trail byte in code page 932
  ["emoji \ud83d\ude00", "emoji \ud83d\ude00"],
  ["", ""],
  [" blanks around ", " blanks around "],
  ["tab\there", "tab\there"],
  [undefined, ""],
  [null, ""],
  [num("2.450000"), "2.450000"],
  [num("-1"), "-1"],
  [42, "42"],
  ["=HYPERLINK(\"http://example.invalid\")", "'=HYPERLINK(\"http://example.invalid\")"],
  ["+1", "'+1"],
  ["-1", "'-1"],
  ["@SUM(A1)", "'@SUM(A1)"],
  ["\tstarts with a tab", "'\tstarts with a tab"],
  ["a=b", "a=b"],
  ["line\u2028separator\u2029paragraph", "line\\u2028separator\\u2029paragraph"],   // as the page shows them
  ["evil\u202Egpj.exe", "evil\\u202Egpj.exe"],
  ["zero\u200Bwidth\u2066isolate", "zero\\u200Bwidth\\u2066isolate"],
  // A NUL as the page shows it: SQLite's .import would end the text at it.
  ["nul\u0000 esc\u001b del\u007f nel\u0085", "nul\\u0000 esc\u001b del\u007f nel\u0085"],
];

test("CSV read back by Python's csv module gives every cell", () => {
  const rows = [["Name", "Value"]].concat(CELLS.map(([cell], i) => [String(i), cell]));
  const back = pythonRows(csvFileBytes(rows), "csv");
  assert.deepEqual(back, [["Name", "Value"]].concat(CELLS.map(([, text], i) => [String(i), text])));
});

test("CSV as RFC 4180 writes it: CR LF after every record, quotes only where needed", () => {
  assert.equal(tableAsCsv([["a", "b,c"], ["d\"e", num("1")], []]), "a,\"b,c\"\r\n\"d\"\"e\",1\r\n\r\n");
  assert.equal(tableAsCsv([["-1", num("-1")]]), "\"'-1\",-1\r\n");
});

test("the CSV file is UTF-8 behind a byte-order mark", () => {
  const bytes = csvFileBytes([["\u8868", "\ud800"]]);
  assert.deepEqual(Array.from(bytes), [0xEF, 0xBB, 0xBF, 0xE8, 0xA1, 0xA8, 0x2C, 0xEF, 0xBF, 0xBD, 0x0D, 0x0A]);
});

test("copied text: one line per row, one column per cell", () => {
  const rows = [["Name", "mem"]].concat(CELLS.map(([cell]) => [cell, "1.00 MB"]));
  const text = tableAsText(rows);
  assert.equal(text.split("\n").length, rows.length + 1);
  const back = pythonRows(new TextEncoder().encode(text), "tab");
  // The cell as the CSV gives it (formulas guarded), with every line break and control character a blank.
  const expected = [["Name", "mem"]].concat(CELLS.map(([, csv]) => [csv.replace(/\r\n|[\x00-\x1f\x7f-\x9f\u2028\u2029]/g, " "), "1.00 MB"]));
  assert.deepEqual(back, expected);
  const cases = [
    // [cell, copied text]
    ["a\r\nb", "a b"], ["c\td", "c d"], ["e\u2028f\u2029g", "e\\u2028f\\u2029g"], ["evil\u202Egpj.exe", "evil\\u202Egpj.exe"], ["h\u0000i\u007fj\u0085k", "h\\u0000i j k"],
    ["=HYPERLINK(\"http://example.invalid\")", "'=HYPERLINK(\"http://example.invalid\")"], ["\tstart", "' start"],
    [num("-1"), "-1"], ["a=b", "a=b"],
  ];
  for (const [cell, text] of cases) assert.equal(tableAsText([[cell]]), text + "\n", JSON.stringify(cell));
});
