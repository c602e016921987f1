"use strict";
// quoted: a text of the report on one line, nothing in it turning what stands beside it.
const test = require("node:test");
const assert = require("node:assert/strict");

const { quoted } = require("../../viewer/src/report_values.js");

const CASES = [
  ["eth0", undefined, "\"eth0\""],
  ["", undefined, "\"\""],
  ["two\nlines \"quoted\" \\", undefined, "\"two\\nlines \\\"quoted\\\" \\\\\""],
  ["\u202Eexe.txt", undefined, "\"\\u202eexe.txt\""],
  ["a\u200Bb\u200Fc\u2028d\u2029e\u202Af\u2066g\u2069", undefined, "\"a\\u200bb\\u200fc\\u2028d\\u2029e\\u202af\\u2066g\\u2069\""],
  ["\u30c7\u30d0\u30a4\u30b9", undefined, "\"\u30c7\u30d0\u30a4\u30b9\""],
  ["abcdef", 3, "\"abc\"\u2026 (6 characters)"],
  ["abc", 3, "\"abc\""],
];

for (const [text, max, expected] of CASES) {
  test("quoted " + JSON.stringify(text) + (max ? " cut at " + max : ""), () => {
    assert.equal(quoted(text, max), expected);
  });
}
