"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const visible = require("../../viewer/src/visible.js");

test("invisible format and separator characters become marked escapes", () => {
  const marked = ["\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u2066", "\u2067", "\u2068", "\u2069",
                  "\u200B", "\u200C", "\u200D", "\u200E", "\u200F", "\u2028", "\u2029"];
  for (const ch of marked) {
    const parts = visible.visibleParts("a" + ch + "b", false);
    const hex = ch.charCodeAt(0).toString(16).toUpperCase();
    assert.deepEqual(parts, [{ text: "a" }, { escape: "\\u" + hex }, { text: "b" }], hex);
  }
  assert.deepEqual(visible.visibleParts("\u202Eexe.txt", false), [{ escape: "\\u202E" }, { text: "exe.txt" }]);
  // Letters of right-to-left scripts and plain controls of a value stay as they are.
  for (const plain of ["\u05e9\u05dc\u05d5\u05dd", "\u0645\u0631\u062d\u0628\u0627", "a\tb", "\u30c6\u30b9\u30c8"]) {
    assert.deepEqual(visible.visibleParts(plain, false), [{ text: plain }]);
  }
  // In a quoted name the controls too.
  assert.deepEqual(visible.visibleParts("a\nb\u0001", true), [{ text: "a" }, { escape: "\\n" }, { text: "b" }, { escape: "\\u0001" }]);
});

test("a quoted name is cut at a character, never inside a surrogate pair", () => {
  const cases = [
    // [name, shown text, cut]
    ["short", "short", false],
    ["x".repeat(visible.NAME_MAX), "x".repeat(visible.NAME_MAX), false],
    ["x".repeat(visible.NAME_MAX + 1), "x".repeat(visible.NAME_MAX), true],
    ["x".repeat(visible.NAME_MAX - 1) + "\ud83d\ude00", "x".repeat(visible.NAME_MAX - 1), true],
  ];
  for (const [name, text, cut] of cases) {
    const q = visible.quotedName(name);
    assert.equal(visible.partsText(q.parts), text);
    assert.equal(q.cut, cut);
    assert.equal(q.length, name.length);
  }
});

// quotedText: the one way a text is quoted in a line of plain text.
test("a quoted text stays on one line, its invisible characters marked, cut with its length said", () => {
  const N = visible.NAME_MAX;
  const cases = [
    // [text, max, shown]
    ["eth0", undefined, "\u201ceth0\u201d"],
    ["", undefined, "\u201c\u201d"],
    ["two\nlines \"quoted\" \\", undefined, "\u201ctwo\\nlines \"quoted\" \\\u201d"],
    ["\u202Eexe.txt", undefined, "\u201c\\u202Eexe.txt\u201d"],
    ["a\u200Bb\u200Fc\u2028d\u2029e\u202Af\u2066g\u2069", undefined, "\u201ca\\u200Bb\\u200Fc\\u2028d\\u2029e\\u202Af\\u2066g\\u2069\u201d"],
    ["\u30c7\u30d0\u30a4\u30b9", undefined, "\u201c\u30c7\u30d0\u30a4\u30b9\u201d"],
    ["abcdef", 3, "\u201cabc\u2026\u201d (6 characters)"],
    ["abc", 3, "\u201cabc\u201d"],
    ["x".repeat(N + 1), undefined, "\u201c" + "x".repeat(N) + "\u2026\u201d (" + (N + 1) + " characters)"],
    ["x".repeat(N + 1), Infinity, "\u201c" + "x".repeat(N + 1) + "\u201d"],
  ];
  for (const [text, max, shown] of cases) assert.equal(visible.quotedText(text, max), shown, JSON.stringify(text));
});

test("a long text is cut at a character boundary, with what is left after it", () => {
  assert.deepEqual(visible.cutText("abc", 3), { head: "abc", rest: 0 });
  assert.deepEqual(visible.cutText("abcd", 3), { head: "abc", rest: 1 });
  // Never half of a surrogate pair.
  assert.deepEqual(visible.cutText("ab\ud83d\ude00c", 3), { head: "ab", rest: 3 });
  assert.deepEqual(visible.cutText("A".repeat(400000), 400), { head: "A".repeat(400), rest: 399600 });
});

// hoverText: the browser shows a title as plain text, where an override would turn what follows it around.
test("a hover text is the whole text with its invisible characters and controls as escapes", () => {
  const cases = [
    // [text, hover]
    ["PC-\u202Eexe.txt", "PC-\\u202Eexe.txt"],
    ["a\u2066b\u2069\u200Bc\nd", "a\\u2066b\\u2069\\u200Bc\\nd"],
    ["\u05e9\u05dc\u05d5\u05dd \u4f1a\u8a08", "\u05e9\u05dc\u05d5\u05dd \u4f1a\u8a08"],
    ["x".repeat(5000), "x".repeat(5000)],
  ];
  for (const [text, hover] of cases) assert.equal(visible.hoverText(text), hover, JSON.stringify(text));
});
