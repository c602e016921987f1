"use strict";
// The page's wiring: what is loaded (a report, a log), from where, and the
// handlers of the file inputs, a drop and the embedded elements.
var read = require("./read.js");
var shape = require("./shape.js");
var logs = require("./log.js");
var render = require("./render.js");
var received = require("./received_page.js");
var shortened = require("./shortened.js");

var FILE_MAX_BYTES = 16 * 1024 * 1024;   // far beyond any report or log block; refuse to freeze the page

var state = { reportText: null, reportSource: "", reportNotes: [], logText: null, logSource: "", logNotes: [], logBlock: -1,
              // An earlier report to compare the shown one with: its text and where it came from.
              compareText: null, compareSource: "", compareNotes: [] };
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
  render.markPlaceholders(null);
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
      state.compareText !== null ? el("p", null, "The earlier report (", render.value(state.compareSource), ") is loaded: choose the report to compare it with.") : null,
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
    setMessage("error", read.faultText(text, e), fileNotes);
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
  var comparison = comparisonFor(others);
  var notes = differs.concat(others), notice = shape.noticeOf(notes);
  render.markPlaceholders(report);
  setMessage(notice && notice.kind, notice && notice.title, notes);
  var computer = shape.shown(shape.get(report, "system", "name", "computerName"));
  document.title = "Vantrel report" + (computer ? " \u2014 " + computer : "");
  render.renderReport(view, report, logInfo, state.logSource, chooseBlock, comparison);
}

// The earlier report, read as the shown one is; a fault of it goes into
// `notes`, and the report is shown without the comparison.
function comparisonFor(notes) {
  if (state.compareText === null) return null;
  var problems = state.compareNotes.slice(), earlier = null;
  try {
    earlier = read.readReport(state.compareText).report;
    if (!shape.isObj(earlier)) { problems.push(note("file", "The earlier report is not a report: a JSON document that is not an object.")); earlier = null; }
  } catch (e) {
    if (!(e instanceof read.ParseFault)) throw e;
    problems.push(note("file", "The earlier report cannot be compared: " + (e.truncated ? "it is cut short (" : "it is not a JSON document (") + e.message + ")."));
  }
  problems.forEach(function (n) { notes.push(n); });
  // Without the earlier call's log, a report that fills the buffer may have lost list items.
  var cuts = { old: shortened.fromLength(state.compareText), new: shortened.fromLog(currentLog()) || shortened.fromLength(state.reportText) };
  return earlier ? { report: earlier, source: state.compareSource, ownSource: state.reportSource, cuts: cuts } : null;
}

// Shows a report given as text (what a file read or the embedded block yields).
function showReportText(text, source, notes) {
  state.reportText = String(text);
  state.reportSource = source || "text";
  state.reportNotes = (notes || []).map(function (n) { return typeof n === "string" ? note("file", n) : n; });
  render.resetProcessSort();
  show();
}
// A file far longer than any report is refused before it is read.
function refusedForLength(bytes, source, slot, what) {
  if (bytes.length <= FILE_MAX_BYTES) return false;
  state[slot] = null;
  show();
  setMessage("error", "The file " + source + " is " + bytes.length + " bytes long, far more than any Vantrel report; it is not " + what + ".");
  return true;
}
function showReportBytes(bytes, source) {
  if (refusedForLength(bytes, source, "reportText", "shown")) return;
  var d = read.decodeBytes(bytes), notes = d.note ? [d.note] : [];
  if (received.looksLikePage(d.text)) { showReceivedPage(d.text, source, notes); return; }
  showReportText(d.text, source + " (" + d.encoding + ")", notes);
}
// A page written by --html (a page a customer sent): its report and log
// elements are read as text; nothing of the page runs or is shown.
function showReceivedPage(text, source, notes) {
  var page = received.readReceivedPage(text);
  var problems = notes.concat(page.problems).map(function (p) { return note("file", p); });
  takePageLog(page.logText, source + " (its log element)", []);
  if (page.reportText === null) {
    state.reportText = null;
    show();
    setMessage("error", "The file " + source + " is a page, read as data and not opened, but its report cannot be taken from it.", problems);
    return;
  }
  showReportText(page.reportText, source + " (a page written by --html, read as data)", problems);
}
// A page's log, or the note why it has none: never an earlier file's log beside its report.
function takePageLog(logText, source, notes) {
  var log = received.logOfPage(logText);
  state.logText = log.logText;
  state.logSource = source;
  state.logBlock = -1;
  state.logNotes = notes.concat(log.note ? [log.note] : []).map(function (n) { return note("log", n); });
}
function showCompareBytes(bytes, source) {
  if (refusedForLength(bytes, source, "compareText", "compared")) return;
  var d = read.decodeBytes(bytes), notes = d.note ? [note("file", "The earlier report: " + d.note)] : [], text = d.text, label = " (" + d.encoding + ")";
  if (received.looksLikePage(text)) {
    var page = received.readReceivedPage(text);
    page.problems.forEach(function (p) { notes.push(note("file", "The earlier report: " + p)); });
    text = page.reportText;
    label = " (a page written by --html, read as data)";
    if (text === null) notes.push(note("file", "The earlier report cannot be taken from the page " + source + "."));
  }
  state.compareText = text === null ? null : text;
  state.compareSource = source + label;
  state.compareNotes = notes;
  show();
  if (text === null) setMessage("error", "Nothing to compare with.", notes);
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
// A dropped file is a report when its text starts as JSON does or it is a
// page (a report inside a page --html wrote), else a log.
function looksLikeReport(bytes) {
  var t = read.decodeBytes(bytes.subarray(0, 4096)).text.replace(/^[\s\uFEFF]+/, "");
  return t === "" || t[0] === "{" || t[0] === "[" || received.looksLikePage(t);
}

function readEmbedded() {
  var logEl = document.getElementById("vantrel-log");
  var logContent = logEl ? logEl.textContent : "";
  // Empty elements: the viewer itself, not a page written by --html.
  if (received.elementText(logContent) !== "") {
    var log = received.logOfElement(logContent, logEl.getAttribute("data-encoding"));
    takePageLog(log.logText, "this page", log.problem ? [log.problem] : []);
  }
  var reportEl = document.getElementById("vantrel-report");
  var reportText = received.elementText(reportEl ? reportEl.textContent : "");
  if (reportText !== "") showReportText(reportText, "this page");
  else show();
}

function start() {
  document.getElementById("report-file").addEventListener("change", function (e) {
    if (e.target.files.length) readFile(e.target.files[0], showReportBytes);
  });
  document.getElementById("log-file").addEventListener("change", function (e) {
    if (e.target.files.length) readFile(e.target.files[0], showLogBytes);
  });
  document.getElementById("compare-file").addEventListener("change", function (e) {
    if (e.target.files.length) readFile(e.target.files[0], showCompareBytes);
  });
  var zone = document.getElementById("compare-drop");
  zone.addEventListener("dragover", function (e) { e.preventDefault(); zone.classList.add("dragging"); });
  zone.addEventListener("dragleave", function () { zone.classList.remove("dragging"); });
  zone.addEventListener("drop", function (e) {
    e.preventDefault();
    e.stopPropagation();
    zone.classList.remove("dragging");
    document.body.classList.remove("dragging");
    if (e.dataTransfer.files.length) readFile(e.dataTransfer.files[0], showCompareBytes);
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
// The page's console API (README, "Looking at a report"): what an engineer at the
// browser's console, the Chromium tests and the benchmark drive the page
// through, the same code a chosen or dropped file and the page's buttons go through.
window.VantrelViewer = { showReportText: showReportText, showReportBytes: showReportBytes, showLogText: showLogText,
                         showLogBytes: showLogBytes, showCompareBytes: showCompareBytes, sortProcesses: render.sortProcesses,
                         tableRows: render.tableRows };
