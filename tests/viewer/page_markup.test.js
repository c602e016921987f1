"use strict";
// The page's markup and the reader of received pages agree: every element
// viewer/page.html has before its report element is one the reader allows,
// so a page that --html wrote from this very page is read.
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { PAGE_ELEMENTS } = require("../../viewer/src/received_page.js");

test("every element of the page before its report element is one a received page may have", () => {
  const page = fs.readFileSync(path.join(__dirname, "..", "..", "viewer", "page.html"), "utf8");
  const at = page.indexOf("<script type=\"application/json\" id=\"vantrel-report\">");
  assert.ok(at > 0, "viewer/page.html has no report element");
  const tags = new Set(Array.from(page.slice(0, at).matchAll(/<([a-z][a-z0-9]*)/g), (m) => m[1]));
  assert.ok(tags.has("header") && tags.has("input"), [...tags].join(" "));
  assert.deepEqual([...tags].filter((t) => PAGE_ELEMENTS.indexOf(t) < 0), []);
});
