"use strict";
// Reading a page that `vantrel-query.exe --html` wrote (a page a customer
// sends) as data: the text of its report element and of its log element,
// found by reading the page's markup as text. Nothing of the page is run,
// parsed into a document or shown; the page may be any HTML at all.
//
// API
//   looksLikePage(text) -> true when the text is markup rather than a report
//     or a log: its first character after blanks and a byte-order mark is "<"
//     (a report starts with "{", a log with its time stamp)
//   readReceivedPage(text) -> { reportText, logText, problems }
//     reportText: the report element's text, blanks around it removed, for the
//                 viewer's JSON reader (which turns the \u003c escapes that
//                 --html writes back into characters); null when it cannot be
//                 taken (missing, duplicated, of another type, not closed, empty)
//     logText:    the log block: the JSON string that --html writes
//                 (data-encoding="json") decoded, or the element's text as it
//                 stands when it has no data-encoding; "" when the call that wrote
//                 the page left no log lines; null when it cannot be taken
//     problems:   sentences for the engineer, one per fault of the page's two
//                 elements (none for a page as --html writes it); names from the
//                 page are quoted on one line and cut to 60 characters
//   elementText(content) -> an element's text with the blanks JSON allows
//     around a document removed ("" for an empty element): the report's text
//   logOfElement(content, encoding) -> { logText, problem }: the log element's
//     text read as readReceivedPage reads it; encoding is the element's
//     data-encoding attribute (null or undefined without one); problem is ""
//     or the sentence why logText is null
//   logOfPage(logText) -> { logText, note }: what the page shows of a page's
//     log: the log, or null with the note saying why there is none (the call
//     left no log lines, or the log could not be read); an earlier file's log
//     never stands beside the page's report
//   These three are what the viewer uses on its own elements as well.
//
// How the page is read: as a browser's HTML tokenizer reads it, in the parts
// that decide where an element starts and ends. Comments, doctype,
// processing instructions and end tags are skipped ("</" and a character
// that starts no tag name opens a bogus comment that runs to the next ">");
// a start tag's attributes are read with double, single or no quotes (names
// case-insensitive, the first of a repeated name counts, values as written:
// --html writes no character references);
// the content of script, style, textarea, title and the other raw-text
// elements runs to the first end tag of that name, so that markup inside a
// script's text is no element. (A browser lets a script whose text holds a
// comment opening followed by a script start tag run past that end tag; the
// viewer does not follow that: no page --html writes has such a script, and
// in one made by hand the viewer may take an element that a browser reads as
// that script's text.) The report element is the script element whose
// id is "vantrel-report" and whose type is application/json; the log element
// the one whose id is "vantrel-log" and whose type is text/plain.

const { quotedText } = require("./visible.js");

const REPORT_ID = "vantrel-report";
const LOG_ID = "vantrel-log";
// Written with an escape: this file's text stands inside the page's own
// script element, where a comment opening would change how it is read.
const COMMENT_OPEN = "\x3C!--";
const RAW_TEXT = ["script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"];

function looksLikePage(text) {
  const m = /^[\s\uFEFF]*(.)/.exec(text);
  return m !== null && m[1] === "<";
}

function isTagStart(c) {
  return c !== undefined && /[A-Za-z]/.test(c);
}
function isSpace(c) {
  return c === " " || c === "\t" || c === "\n" || c === "\r" || c === "\f";
}

// A start tag at `lt`: its lower-case name, attributes and the index after
// its ">"; null when the text ends inside it.
function readTag(text, lt) {
  const n = text.length;
  let i = lt + 1;
  while (i < n && !isSpace(text[i]) && text[i] !== "/" && text[i] !== ">") i++;
  const name = text.slice(lt + 1, i).toLowerCase();
  const attrs = Object.create(null);
  for (;;) {
    while (i < n && (isSpace(text[i]) || text[i] === "/")) i++;
    if (i >= n) return null;
    if (text[i] === ">") return { name: name, attrs: attrs, end: i + 1 };
    const start = i;
    i++;   // a name may start with "="
    while (i < n && !isSpace(text[i]) && text[i] !== "/" && text[i] !== ">" && text[i] !== "=") i++;
    const attr = text.slice(start, i).toLowerCase();
    let value = "";
    let j = i;
    while (j < n && isSpace(text[j])) j++;
    if (text[j] === "=") {
      j++;
      while (j < n && isSpace(text[j])) j++;
      if (text[j] === "\"" || text[j] === "'") {
        const close = text.indexOf(text[j], j + 1);
        if (close < 0) return null;
        value = text.slice(j + 1, close);
        j = close + 1;
      } else {
        const from = j;
        while (j < n && !isSpace(text[j]) && text[j] !== ">") j++;
        value = text.slice(from, j);
      }
      i = j;
    }
    if (!(attr in attrs)) attrs[attr] = value;
  }
}

// The end of a raw-text element's content: the first "</name" followed by a
// blank, "/" or ">"; its content end and the index after the end tag, or null.
function findEndTag(text, name, from) {
  let at = from;
  for (;;) {
    at = text.indexOf("</", at);
    if (at < 0) return null;
    const after = text[at + 2 + name.length];
    if (text.substr(at + 2, name.length).toLowerCase() === name && (after === undefined || isSpace(after) || after === "/" || after === ">")) {
      const gt = text.indexOf(">", at + 2 + name.length);
      return { contentEnd: at, end: gt < 0 ? text.length : gt + 1 };
    }
    at += 2;
  }
}

// Every script element of the page: its attributes and content, or closed false.
function scriptElements(text) {
  const scripts = [];
  const n = text.length;
  let i = 0;
  while (i < n) {
    const lt = text.indexOf("<", i);
    if (lt < 0) break;
    const next = text[lt + 1];
    if (text.startsWith(COMMENT_OPEN, lt)) {
      if (text.startsWith(COMMENT_OPEN + ">", lt)) { i = lt + 5; continue; }
      if (text.startsWith(COMMENT_OPEN + "->", lt)) { i = lt + 6; continue; }
      const end = text.indexOf("-->", lt + 4);
      i = end < 0 ? n : end + 3;
    } else if (next === "!" || next === "?" || (next === "/" && lt + 2 < n)) {
      const end = text.indexOf(">", lt + 2);
      i = end < 0 ? n : end + 1;
    } else if (isTagStart(next)) {
      const tag = readTag(text, lt);
      if (!tag) break;
      i = tag.end;
      if (tag.name === "plaintext") break;
      if (RAW_TEXT.indexOf(tag.name) < 0) continue;
      const close = findEndTag(text, tag.name, tag.end);
      if (tag.name === "script") {
        scripts.push({ attrs: tag.attrs, content: text.slice(tag.end, close ? close.contentEnd : n), closed: close !== null });
      }
      if (!close) break;
      i = close.end;
    } else {
      i = lt + 1;
    }
  }
  return scripts;
}

function elementText(content) {
  return String(content).replace(/^[ \t\n\r]+|[ \t\n\r]+$/g, "");
}

function logOfElement(content, encodingAttribute) {
  const encoding = encodingAttribute === null || encodingAttribute === undefined ? "" : encodingAttribute.trim().toLowerCase();
  const t = elementText(content);
  if (encoding === "json") {
    let decoded;
    try {
      decoded = JSON.parse(t);
    } catch (e) {
      decoded = undefined;
    }
    if (typeof decoded === "string") return { logText: decoded, problem: "" };
    return { logText: null, problem: "The page's log element does not hold the one JSON string that --html writes: the log cannot be read." };
  }
  if (encoding !== "") {
    return { logText: null, problem: "The page's log element has the data-encoding " + quotedText(encodingAttribute, 60) + ", which the viewer does not read." };
  }
  if (t === "") return { logText: null, problem: "The page's log element is empty: the page holds no log." };
  return { logText: String(content), problem: "" };
}

const NO_LOG_LINES = "The call that wrote this page left no log lines (device_log_debug.txt could not be written where it ran).";
const LOG_NOT_READ = "The log of this page could not be read, so none is shown with its report.";

function logOfPage(logText) {
  if (logText === "") return { logText: null, note: NO_LOG_LINES };
  if (logText === null) return { logText: null, note: LOG_NOT_READ };
  return { logText: logText, note: "" };
}

// The one element of that id and type, or null with the reason in problems.
function theElement(scripts, id, type, what, problems) {
  const found = scripts.filter((s) => s.attrs.id === id);
  if (found.length === 0) {
    problems.push("The page has no " + what + " element (a script element with id \"" + id + "\"): it is not a page written by vantrel-query.exe --html.");
    return null;
  }
  if (found.length > 1) {
    problems.push("The page has " + found.length + " " + what + " elements (id \"" + id + "\"), where vantrel-query.exe --html writes one: none of them is taken.");
    return null;
  }
  const el = found[0];
  const actual = "type" in el.attrs ? el.attrs.type : "";
  if (actual.trim().toLowerCase() !== type) {
    problems.push("The page's " + what + " element has the type " + quotedText(actual, 60) + ", not " + type + ": it is not taken.");
    return null;
  }
  if (!el.closed) {
    problems.push("The page's " + what + " element is not closed: the page is cut short.");
    return null;
  }
  if (/[<>&]/.test(el.content)) {
    problems.push("The page's " + what + " element holds \"<\", \">\" or \"&\", which vantrel-query.exe --html never writes there: the page was changed after it was written.");
  }
  return el;
}

function readReceivedPage(text) {
  const problems = [];
  const scripts = scriptElements(String(text));
  let reportText = null, logText = null;
  const report = theElement(scripts, REPORT_ID, "application/json", "report", problems);
  if (report) {
    const t = elementText(report.content);
    if (t === "") problems.push("The page's report element is empty: the page holds no report (it is the viewer itself, not a page written by --html).");
    else reportText = t;
  }
  const log = theElement(scripts, LOG_ID, "text/plain", "log", problems);
  if (log) {
    const read = logOfElement(log.content, "data-encoding" in log.attrs ? log.attrs["data-encoding"] : null);
    logText = read.logText;
    if (read.problem) problems.push(read.problem);
  }
  return { reportText: reportText, logText: logText, problems: problems };
}

module.exports = { looksLikePage, readReceivedPage, elementText, logOfElement, logOfPage };
