"use strict";
// One file of a survey (many files or a folder at once): what it is, read
// as the page reads one chosen file.
//
// API
//   FILE_MAX_BYTES         the size bound of every file (refused before it is read)
//   refusal(path, size)    the reason a file of `size` bytes is refused, or ""
//   classify(bytes, path) -> { kind, text, logText, encoding, notes, reason }
//     kind "report": text is the report's text (of a page written by --html:
//                    its report element, logText its log element or null)
//     kind "log":    text is a diagnostic log with at least one call's block
//     kind "other":  not a report, a page or a log; reason says why
//     notes: what the page says about how the file came (encoding, a page's problems)
//   folderOf(path)         the folder part of a relative path ("a/b/r.json" -> "a/b", "r.json" -> "")
//   baseName(path)         the last part of a path

const read = require("./read.js");
const received = require("./received_page.js");
const logs = require("./log.js");

const FILE_MAX_BYTES = 16 * 1024 * 1024;   // far beyond any report or log block

function refusal(path, size) {
  return size > FILE_MAX_BYTES ? "The file is " + size + " bytes long, far more than any Vantrel report (refused before it was read)." : "";
}

function startsAsJson(text) {
  const t = text.replace(/^[\s\uFEFF]+/, "");
  return t[0] === "{" || t[0] === "[";
}

function classify(bytes, path) {
  const refused = refusal(path, bytes.length);
  if (refused) return { kind: "other", reason: refused, notes: [] };
  const d = read.decodeBytes(bytes), notes = d.note ? [d.note] : [];
  if (received.looksLikePage(d.text)) {
    // Read as the page reads one chosen page: UTF-8 only.
    const page = received.readPageDecoded(d);
    if (page.reportText === null) {
      return { kind: "other", notes: notes.concat(page.problems),
               reason: "A page, read as data and not opened, but its report cannot be taken from it." };
    }
    return { kind: "report", text: page.reportText, logText: page.logText, page: true, notes: notes.concat(page.problems),
             encoding: "a page written by --html, read as data" };
  }
  if (startsAsJson(d.text)) return { kind: "report", text: d.text, logText: null, page: false, notes: notes, encoding: d.encoding };
  if (logs.splitLog(d.text).some((b) => b.timestamp !== "")) return { kind: "log", text: d.text, notes: notes, encoding: d.encoding };
  const t = d.text.replace(/^[\s\uFEFF]+/, "");
  return { kind: "other", notes: notes,
           reason: t === "" ? "The file is empty." : "Neither a report (JSON), a page written by --html nor a diagnostic log (no call's time stamp)." };
}

function folderOf(path) {
  const at = String(path).lastIndexOf("/");
  return at < 0 ? "" : String(path).slice(0, at);
}
function baseName(path) {
  return String(path).slice(String(path).lastIndexOf("/") + 1);
}

module.exports = { FILE_MAX_BYTES, refusal, classify, folderOf, baseName };
