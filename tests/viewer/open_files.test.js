"use strict";
// What a few chosen or dropped files are opened as: one report and its log,
// or a survey when they hold more than one report.
const test = require("node:test");
const assert = require("node:assert/strict");
const { typicalMachine, reportText } = require("./report_fixture.js");
const { looksLikeReport, openedAs } = require("../../viewer/src/open_files.js");

const bytes = (text) => new TextEncoder().encode(text);
const REPORT = bytes(reportText(typicalMachine()));
const LOG = bytes("2027/01/04  18:47:35\r\n Begin detect_query\r\n");
const PAGE = bytes("<!DOCTYPE html>\n<html><head><title>Vantrel report</title></head><body></body></html>");

test("a file is taken for a report by its text, else for a log", () => {
  assert.equal(looksLikeReport(REPORT), true);
  assert.equal(looksLikeReport(bytes("\uFEFF  {}")), true);
  assert.equal(looksLikeReport(PAGE), true);
  assert.equal(looksLikeReport(LOG), false);
});

test("two reports are surveyed side by side; a report and its log, or one file, are one report", () => {
  const cases = [
    // [files, opened as]
    [[REPORT], "report"],
    [[LOG], "report"],
    [[REPORT, LOG], "report"],
    [[LOG, REPORT], "report"],
    [[LOG, LOG], "report"],
    [[REPORT, REPORT], "survey"],
    [[PAGE, REPORT], "survey"],
  ];
  for (const [files, kind] of cases) assert.equal(openedAs(files.map(looksLikeReport)), kind, JSON.stringify(files.map(looksLikeReport)));
});
