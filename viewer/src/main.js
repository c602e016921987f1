"use strict";
// The page's wiring: what is loaded (a report, a log), from where, and the
// handlers of the file inputs, a drop and the embedded elements.
var read = require("./read.js");
var shape = require("./shape.js");
var logs = require("./log.js");
var render = require("./render.js");

var FILE_MAX_BYTES = 16 * 1024 * 1024;   // far beyond any report or log block; refuse to freeze the page

var state = { reportText: null, reportSource: "", reportNotes: [], logText: null, logSource: "", logNotes: [], logBlock: -1 };
var el = render.el, setMessage = render.setMessage, note = shape.note;

function currentLog() {
  return state.logText === null ? null : logs.logInfo(state.logText, state.logBlock);
}
function chooseBlock(index) { state.logBlock = index; show(); }

// A fault of the viewer itself on odd input shows as a message, never as a blank page.
function show() {
  try {
    showPage();
  } catch (e) {
    setMessage("error", "The viewer failed on this input: " + (e && e.message ? e.message : String(e)));
  }
}

function showPage() {
  var view = document.getElementById("view");
  view.replaceChildren();
  var sources = document.getElementById("sources");
  sources.replaceChildren();
  render.append(sources, [state.reportText !== null ? ["Report: ", render.value(state.reportSource)] : null,
                          state.logText !== null ? [" \u00b7 Log: ", render.value(state.logSource)] : null]);
  var logInfo = currentLog();
  if (state.reportText === null) {
    setMessage(state.logNotes.length ? "info" : null, "About the log", state.logNotes);
    view.appendChild(el("section", { "class": "card welcome" }, el("h2", null, "No report loaded"),
      "Choose a report file (the output of vantrel-query.exe, or the text a host saved from Vantrel.dll) and, if you have it, ",
      "the device_log_debug.txt of the same call; or drop them on this page. Nothing leaves this page.",
      state.logText !== null ? render.renderLog(logInfo, state.logSource, chooseBlock) : null));
    return;
  }
  var fileNotes = state.reportNotes.slice(), text = state.reportText, readResult;
  if (text.replace(/^\s+/, "") === "") {
    setMessage("error", "The report is empty: " + state.reportSource + " holds no text.", fileNotes);
    return;
  }
  try {
    readResult = read.readReport(text);
  } catch (e) {
    if (!(e instanceof read.ParseFault)) throw e;
    var where = read.lineAndColumn(text, e.offset);
    setMessage("error", e.truncated
      ? "The report is cut short (truncated): " + e.message + " (" + where + ", after " + text.length + " characters). The file is incomplete; ask for the whole report."
      : "This is not a JSON document, so not a Vantrel report: " + e.message + " at " + where + ".", fileNotes);
    if (state.logText !== null) view.appendChild(render.renderLog(logInfo, state.logSource, chooseBlock));
    return;
  }
  var report = readResult.report;
  if (readResult.trailing) fileNotes.push(note("file", readResult.trailing));
  if (!shape.isObj(report)) {
    setMessage("error", ["This JSON document is not a Vantrel report: a report is an object, this document is "].concat(shape.describe(report), ["."])
      .map(function (p) { return typeof p === "string" ? p : render.quoted(p.name); }), fileNotes);
    if (state.logText !== null) view.appendChild(render.renderLog(logInfo, state.logSource, chooseBlock));
    return;
  }
  var differs = shape.reportNotes(report, readResult.end, readResult.duplicates);
  var others = fileNotes.concat(state.logNotes);
  var notes = differs.concat(others), notice = shape.noticeOf(notes);
  setMessage(notice && notice.kind, notice && notice.title, notes);
  var os = shape.shown(shape.get(report, "system", "name", "computerName"));
  document.title = "Vantrel report" + (os ? " \u2014 " + os : "");
  render.renderReport(view, report, logInfo, state.logSource, chooseBlock);
}

// Shows a report given as text (what a file read or the embedded block yields).
function showReportText(text, source, notes) {
  state.reportText = String(text);
  state.reportSource = source || "text";
  state.reportNotes = (notes || []).map(function (n) { return typeof n === "string" ? note("file", n) : n; });
  render.resetProcessSort();
  show();
}
function showReportBytes(bytes, source) {
  if (bytes.length > FILE_MAX_BYTES) {
    state.reportText = null;
    show();
    setMessage("error", "The file " + source + " is " + bytes.length + " bytes long, far more than any Vantrel report; it is not shown.");
    return;
  }
  var d = read.decodeBytes(bytes);
  showReportText(d.text, source + " (" + d.encoding + ")", d.note ? [d.note] : []);
}
function showLogText(text, source) {
  state.logText = String(text);
  state.logSource = source || "text";
  state.logNotes = [];
  state.logBlock = -1;
  show();
}
function showLogBytes(bytes, source) {
  if (bytes.length > FILE_MAX_BYTES) {
    state.logText = null;
    state.logNotes = [note("log", "The log file " + source + " is too long to show (" + bytes.length + " bytes); cut out the block of the call.")];
    show();
    return;
  }
  var d = read.decodeBytes(bytes);
  state.logText = d.text;
  state.logSource = source + " (" + d.encoding + ")";
  state.logBlock = -1;
  state.logNotes = d.note ? [note("log", "Log: " + d.note)] : [];
  show();
}

function readFile(file, then) {
  var reader = new FileReader();
  reader.onload = function () { then(new Uint8Array(reader.result), file.name); };
  reader.onerror = function () { setMessage("error", "The file " + file.name + " could not be read."); };
  reader.readAsArrayBuffer(file);
}
// A dropped file is a report when its text starts as JSON does, else a log.
function looksLikeReport(bytes) {
  var t = read.decodeBytes(bytes.subarray(0, 4096)).text.replace(/^[\s\uFEFF]+/, "");
  return t === "" || t[0] === "{" || t[0] === "[";
}

function readEmbedded() {
  var logEl = document.getElementById("vantrel-log");
  var logText = logEl ? logEl.textContent : "";
  if (logText.trim() !== "") {
    // --html writes the log as one JSON string, so that nothing in it can close the element.
    if (logEl.getAttribute("data-encoding") === "json") {
      try {
        var decoded = JSON.parse(logText);
        if (typeof decoded !== "string") throw new Error("not a string");
        if (decoded === "") state.logNotes = [note("log", "The call that wrote this page left no log lines (device_log_debug.txt could not be written where it ran).")];
        else state.logText = decoded;
      } catch (e) {
        state.logText = null;
        state.logNotes = [note("log", "The log embedded in this page cannot be decoded.")];
      }
    } else state.logText = logText;
    state.logSource = "this page";
  }
  var reportEl = document.getElementById("vantrel-report");
  var reportText = reportEl ? reportEl.textContent : "";
  if (reportText.trim() !== "") showReportText(reportText.replace(/^\s+|\s+$/g, ""), "this page");
  else show();
}

function start() {
  document.getElementById("report-file").addEventListener("change", function (e) {
    if (e.target.files.length) readFile(e.target.files[0], showReportBytes);
  });
  document.getElementById("log-file").addEventListener("change", function (e) {
    if (e.target.files.length) readFile(e.target.files[0], showLogBytes);
  });
  document.addEventListener("dragover", function (e) { e.preventDefault(); document.body.classList.add("dragging"); });
  document.addEventListener("dragleave", function () { document.body.classList.remove("dragging"); });
  document.addEventListener("drop", function (e) {
    e.preventDefault();
    document.body.classList.remove("dragging");
    Array.prototype.forEach.call(e.dataTransfer.files, function (file) {
      readFile(file, function (bytes, name) { (looksLikeReport(bytes) ? showReportBytes : showLogBytes)(bytes, name); });
    });
  });
  readEmbedded();
}

start();
// What the tests (and a console) drive the page through: the same code a chosen or dropped file goes through.
window.VantrelViewer = { showReportText: showReportText, showReportBytes: showReportBytes, showLogText: showLogText,
                         showLogBytes: showLogBytes, sortProcesses: render.sortProcesses, decodeBytes: read.decodeBytes };
