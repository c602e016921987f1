"use strict";
// Reading a page that `vantrel-query.exe --html` wrote (a page a customer
// sends) as data: the text of its report element and of its log element.
// Nothing of the page is run, parsed into a document or shown; the page may
// be any HTML at all.
//
// API
//   looksLikePage(text) -> true when the text is markup rather than a report
//     or a log: its first character after blanks and a byte-order mark is "<"
//     (a report starts with "{", a log with its time stamp)
//   readReceivedPage(text) -> { reportText, logText, problems }
//     reportText: the report element's text, blanks around it removed, for the
//                 viewer's JSON reader (which turns the \u003c escapes that
//                 --html writes back into characters); null when the page is
//                 refused or its report element is empty (the viewer itself)
//     logText:    the log block: the JSON string that --html writes decoded;
//                 "" when the call that wrote the page left no log lines; null
//                 when the page is refused or has the viewer's empty log element
//     problems:   sentences for the engineer (none for a page as --html writes
//                 it): why the page is refused, or that it is the viewer itself
//   readPageDecoded(decoded) -> readReceivedPage of a file's decoded text
//     (read.decodeBytes), or the page refused when it is not UTF-8
//   elementText(content) -> an element's text with the blanks JSON allows
//     around a document removed ("" for an empty element): the report's text
//   logOfElement(content, encoding) -> { logText, problem }: the viewer's own
//     log element read (its text as the browser gives it, and its
//     data-encoding attribute: "json", or null or undefined without one);
//     problem is "" or the sentence why logText is null
//   logOfPage(logText) -> { logText, note }: what the page shows of a page's
//     log: the log, or null with the note saying why there is none (the call
//     left no log lines, or the log could not be read); an earlier file's log
//     never stands beside the page's report
//
// How the page is read: --html writes one fixed shape (tools/vantrel_query/html_report.cpp
// fills the two empty elements of viewer/page.html), and a page is read only
// as far as it keeps to it; a page that strays is not a Vantrel page and is
// refused with the place and the reason. The shape:
//   "<!DOCTYPE html>", then markup of the viewer's own vocabulary only: start
//   tags of the elements in PAGE_ELEMENTS with lower-case attribute names and
//   double-quoted values without "&" (no character reference can make an id),
//   none repeated and none an id of the two elements; end tags "</name>" of
//   those elements; comments (opened by "<" "!--") that a browser ends where the first
//   "-->" stands; the text of title and style up to their own end tag; a
//   <meta> whose charset, if it has one, is utf-8 (and one such in the first
//   1024 bytes, where a browser looks for it); text without "<" or NUL;
//   then the report element's start tag as REPORT_OPEN has it, its text (no
//   "<", ">", "&" or NUL: --html writes them as JSON escapes), its end tag, a
//   line end, the log element's start tag as LOG_OPEN has it, its text (the
//   same), its end tag, a line end, and the viewer's own script
//   (<script>, text with no "<\/script" and no comment opening, <\/script>) and
//   "<\/body>", "<\/html>" on lines of their own.
// In that vocabulary a browser's parser is in no foreign content, template,
// table, raw-text or scripting-dependent state where the report element
// starts, so it finds the same two elements with the same text (its line ends
// CR LF read as LF, as a browser reads them); tests/viewer/
// test_viewer_received.py holds the viewer against Chromium's own parser.

const { quotedText } = require("./visible.js");

const REPORT_OPEN = "<script type=\"application/json\" id=\"vantrel-report\">";
const LOG_OPEN = "<script type=\"text/plain\" id=\"vantrel-log\" data-encoding=\"json\">";
const EMPTY_LOG = "<script type=\"text/plain\" id=\"vantrel-log\"><\/script>";
const SCRIPT_CLOSE = "<\/script>";
const IDS = ["vantrel-report", "vantrel-log"];
// Written with an escape: this file's text stands inside the page's own
// script element, where a comment opening would change how it is read.
const COMMENT_OPEN = "\x3C!--";
// The elements the viewer's page (viewer/page.html) has before its report
// element, held together with it by tests/viewer/page_markup.test.js; title
// and style hold raw text up to their own end tag; meta and input are void.
const PAGE_ELEMENTS = ["html", "head", "meta", "title", "style", "body", "header", "h1", "label", "input", "span", "div", "main",
                       "button"];
const RAW_TEXT = ["title", "style"];
// Where a browser looks for the page's encoding before it reads the page.
const CHARSET_WITHIN = 1024;
const NOT_A_PAGE = "it is not a page as vantrel-query.exe --html writes it, so nothing is taken from it.";

function looksLikePage(text) {
  const m = /^[\s\uFEFF]*(.)/.exec(text);
  return m !== null && m[1] === "<";
}

class Strays {
  constructor(at, what) { this.at = at; this.what = what; }
}

// The line and column of an index, for the sentence of a refusal.
function place(text, at) {
  const before = text.slice(0, at).split("\n");
  return "line " + before.length + ", column " + (before[before.length - 1].length + 1);
}

// Where `what` (letters and "<" "/") first stands from `from`, in any case; -1 when nowhere.
function indexOfIgnoringCase(text, what, from) {
  const pattern = new RegExp(what.replace("/", "\\/"), "ig");
  pattern.lastIndex = from;
  const m = pattern.exec(text);
  return m ? m.index : -1;
}

function lineEnd(text, at) {
  if (text.startsWith("\r\n", at)) return at + 2;
  if (text[at] === "\n") return at + 1;
  throw new Strays(at, "a line end was expected");
}

// A start tag at `lt` of the page's vocabulary; the index after its ">".
function startTag(text, lt, declared) {
  const name = /^<([a-z][a-z0-9]*)/.exec(text.slice(lt, lt + 12));
  if (!name || PAGE_ELEMENTS.indexOf(name[1]) < 0) throw new Strays(lt, "a tag the viewer's page does not have");
  const tag = name[1], attrs = Object.create(null);
  const ATTRIBUTE = /[\t\n\f\r ]+([a-z][a-z0-9-]*)(?:="([^"&<]*)")?|[\t\n\f\r ]*(>)/y;
  ATTRIBUTE.lastIndex = lt + 1 + tag.length;
  for (;;) {
    const at = ATTRIBUTE.lastIndex, m = ATTRIBUTE.exec(text);
    if (!m) throw new Strays(at, "a tag the viewer's page does not write so (attributes in double quotes, without \"&\")");
    if (m[3]) break;
    if (m[1] in attrs) throw new Strays(at, "an attribute written twice");
    attrs[m[1]] = m[2] === undefined ? "" : m[2];
  }
  if (IDS.indexOf(attrs.id) >= 0) throw new Strays(lt, "an element with the id of the report or log element before the report element");
  if (tag === "meta" && "charset" in attrs && attrs.charset.toLowerCase() !== "utf-8") throw new Strays(lt, "a character encoding other than UTF-8");
  if (tag === "meta" && "charset" in attrs && new TextEncoder().encode(text.slice(0, ATTRIBUTE.lastIndex)).length <= CHARSET_WITHIN) declared.utf8 = true;
  if (tag === "meta" && (attrs["http-equiv"] || "").toLowerCase() === "content-type") throw new Strays(lt, "a character encoding set by http-equiv");
  let end = ATTRIBUTE.lastIndex;
  if (RAW_TEXT.indexOf(tag) >= 0) {
    const close = indexOfIgnoringCase(text, "<\/" + tag, end);
    if (close < 0 || !text.startsWith("</" + tag + ">", close)) throw new Strays(end, "a <" + tag + "> without its end tag");
    end = close + tag.length + 3;
  }
  return end;
}

// The index of the report element: the page's markup before it read as the shape allows.
function beforeReport(text) {
  if (!text.startsWith("<!DOCTYPE html>")) throw new Strays(0, "the page does not start with <!DOCTYPE html>");
  let i = "<!DOCTYPE html>".length;
  const declared = { utf8: false };
  for (;;) {
    const lt = text.indexOf("<", i);
    if (lt < 0) throw new Strays(text.length, "the page has no report element (it ends before one)");
    if (text.slice(i, lt).indexOf("\u0000") >= 0) throw new Strays(i + text.slice(i, lt).indexOf("\u0000"), "a NUL character");
    if (text.startsWith(REPORT_OPEN, lt)) {
      if (!declared.utf8) throw new Strays(lt, "the page does not declare UTF-8 (<meta charset=\"utf-8\"> in its first 1024 bytes)");
      return lt;
    }
    if (text.startsWith(COMMENT_OPEN, lt)) {
      const end = text.indexOf("-->", lt + 4), early = text.indexOf("--!>", lt + 4);
      if (end < 0) throw new Strays(lt, "a comment that is not closed");
      if (text.startsWith(">", lt + 4) || text.startsWith("->", lt + 4) || (early >= 0 && early < end)) {
        throw new Strays(lt, "a comment that a browser ends elsewhere");
      }
      i = end + 3;
    } else if (text[lt + 1] === "/") {
      const m = /^<\/([a-z][a-z0-9]*)>/.exec(text.slice(lt, lt + 12));
      if (!m || PAGE_ELEMENTS.indexOf(m[1]) < 0) throw new Strays(lt, "an end tag the viewer's page does not write so");
      i = lt + m[0].length;
    } else {
      i = startTag(text, lt, declared);
    }
  }
}

// The text of an element of the shape from `at` (just after its start tag):
// up to "<\/script>", with nothing in it that --html never writes there.
function blockAt(text, at, what) {
  const lt = text.indexOf("<", at);
  if (lt < 0) throw new Strays(text.length, "the " + what + " element is not closed: the page is cut short");
  if (!text.startsWith(SCRIPT_CLOSE, lt)) throw new Strays(lt, "the " + what + " element holds \"<\", which --html never writes there");
  const content = text.slice(at, lt), bad = /[>&\u0000]/.exec(content);
  if (bad) throw new Strays(at + bad.index, "the " + what + " element holds " + JSON.stringify(bad[0]) + ", which --html never writes there");
  return { content: content.replace(/\r\n?/g, "\n"), end: lt + SCRIPT_CLOSE.length };
}

// After the log element: the viewer's own script and the page's end.
function afterLog(text, at) {
  let i = lineEnd(text, at);
  if (!text.startsWith("<script>", i)) throw new Strays(i, "the viewer's script was expected after the log element");
  i += "<script>".length;
  const close = indexOfIgnoringCase(text, "<\/script", i), comment = text.indexOf(COMMENT_OPEN, i);
  if (close < 0 || !text.startsWith(SCRIPT_CLOSE, close)) throw new Strays(i, "the viewer's script is not closed");
  if (comment >= 0 && comment < close) throw new Strays(comment, "a comment opening inside the viewer's script");
  i = lineEnd(text, close + SCRIPT_CLOSE.length);
  if (!text.startsWith("<\/body>", i)) throw new Strays(i, "<\/body> was expected after the viewer's script");
  i = lineEnd(text, i + "<\/body>".length);
  if (!text.startsWith("<\/html>", i) || !/^[\t\n\f\r ]*$/.test(text.slice(i + "<\/html>".length))) {
    throw new Strays(i, "the page was expected to end with <\/html>");
  }
}

function readShape(text) {
  const at = beforeReport(text);
  const report = blockAt(text, at + REPORT_OPEN.length, "report");
  let i = lineEnd(text, report.end);
  let log = null;
  if (text.startsWith(LOG_OPEN, i)) {
    log = blockAt(text, i + LOG_OPEN.length, "log");
    i = log.end;
  } else if (text.startsWith(EMPTY_LOG, i)) {
    i += EMPTY_LOG.length;
  } else {
    throw new Strays(i, "the log element was expected after the report element");
  }
  afterLog(text, i);
  return { report: report.content, log: log === null ? null : log.content };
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

function readReceivedPage(text) {
  const s = String(text).replace(/^\uFEFF/, "");
  let shape;
  try {
    shape = readShape(s);
  } catch (e) {
    if (!(e instanceof Strays)) throw e;
    return { reportText: null, logText: null, problems: ["The page strays from its shape at " + place(s, e.at) + " (" + e.what + "): " + NOT_A_PAGE] };
  }
  const problems = [];
  const reportText = elementText(shape.report);
  if (reportText === "") problems.push("The page's report element is empty: the page holds no report (it is the viewer itself, not a page written by --html).");
  let logText = null;
  if (shape.log === null) {
    problems.push("The page's log element is empty: the page holds no log.");
  } else {
    const log = logOfElement(shape.log, "json");
    logText = log.logText;
    if (log.problem) problems.push(log.problem);
  }
  return { reportText: reportText === "" ? null : reportText, logText: logText, problems: problems };
}

// A page as read from its file's bytes, decoded (read.decodeBytes): --html
// writes UTF-8 only, so a page in any other encoding is refused.
function readPageDecoded(decoded) {
  if (/^UTF-8/.test(decoded.encoding)) return readReceivedPage(decoded.text);
  return { reportText: null, logText: null, problems: ["The page is not UTF-8 text (it reads as " + decoded.encoding +
    "), as vantrel-query.exe --html writes it: it is not a page of Vantrel's, so nothing is taken from it."] };
}

module.exports = { looksLikePage, readReceivedPage, readPageDecoded, elementText, logOfElement, logOfPage, PAGE_ELEMENTS };
