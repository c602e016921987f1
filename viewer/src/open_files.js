"use strict";
// What a few chosen or dropped files are opened as (more than two, or a
// folder, always make a survey): one report and its log, or, when they hold
// two reports, a survey of both, so that neither is left out unseen.
//
// API
//   looksLikeReport(bytes) -> true when the file's text starts as JSON does or
//     it is a page (a report inside a page --html wrote); else it is a log
//   openedAs(looks) -> "survey" | "report"   looks: looksLikeReport of each file

const read = require("./read.js");
const received = require("./received_page.js");

function looksLikeReport(bytes) {
  const t = read.decodeBytes(bytes.subarray(0, 4096)).text.replace(/^[\s\uFEFF]+/, "");
  return t === "" || t[0] === "{" || t[0] === "[" || received.looksLikePage(t);
}

function openedAs(looks) {
  return looks.filter(Boolean).length > 1 ? "survey" : "report";
}

module.exports = { looksLikeReport, openedAs };
