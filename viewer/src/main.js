"use strict";
// The page's wiring: the page's one state object (what is loaded: a report,
// a log, an earlier report, from where; the report on the page), and the
// handlers of the file inputs, a drop and the embedded elements.
const read = require("./read.js");
const shape = require("./shape.js");
const logs = require("./log.js");
const { el, append } = require("./elements.js");
const reportPage = require("./report_page.js");
const received = require("./received_page.js");
const visible = require("./visible.js");
const { isObj, get, shown } = require("./report_values.js");
const { FIRST_SORT } = require("./process_order.js");
const { createSurvey, newSurveyState } = require("./survey_view.js");
const shortened = require("./shortened.js");
const { looksLikeReport, openedAs } = require("./open_files.js");
const { fromInput } = require("./survey_files.js");

const FILE_MAX_BYTES = 16 * 1024 * 1024;   // far beyond any report or log block; refuse to freeze the page

const state = {
  reportText: null, reportSource: "", reportNotes: [], logText: null, logSource: "", logNotes: [], logBlock: -1,
  // An earlier report to compare the shown one with: its text and where it came from.
  compareText: null, compareSource: "", compareNotes: [],
  // The order of the process table, kept while the same report is shown again.
  processSort: FIRST_SORT,
  // The report on the page: { report, tables, processes, find } (report_page.js), or null.
  page: null,
  // The survey of many reports (survey_view.js), made when the page starts,
  // and its state: the table's view, the rows read, the reading under way.
  survey: null,
  surveyState: newSurveyState(),
};
const { setMessage, plainKit } = reportPage;
const note = shape.note;
// A message naming a file, parts as a note's (shape.js): the name, given as
// { name }, quoted as every name from outside the page is (one line, cut, its
// invisible characters as escapes), so that it cannot turn the words around it.
function named(...parts) { return plainKit.noteNode(note("file", ...parts)); }

function currentLog() {
  return state.logText === null ? null : logs.logInfo(state.logText, state.logBlock);
}
function chooseBlock(index) { state.logBlock = index; show(); }

// A fault of the viewer itself on odd input shows as a message, never as a blank page.
function show() {
  if (state.survey) state.survey.leave();
  try {
    showPage();
  } catch (e) {
    setMessage("error", "The viewer failed on this input: " + (e && e.message ? e.message : String(e)));
  }
}

function showPage() {
  if (state.page && state.page.processes) state.processSort = state.page.processes.sort;
  state.page = null;
  const view = document.getElementById("view");
  view.replaceChildren();
  const sources = document.getElementById("sources");
  sources.replaceChildren();
  append(sources, [state.reportText !== null ? ["Report: ", plainKit.value(state.reportSource)] : null,
                   state.logText !== null ? [" \u00b7 Log: ", plainKit.value(state.logSource)] : null]);
  // Comparing is a chosen action of a report on the page.
  document.getElementById("compare-drop").hidden = state.reportText === null;
  const logInfo = currentLog();
  const logOnly = () => { if (state.logText !== null) view.appendChild(reportPage.showLogOnly(logInfo, state.logSource, chooseBlock)); };
  if (state.reportText === null) {
    setMessage(state.logNotes.length ? "info" : null, "About the log", state.logNotes);
    view.appendChild(el("section", { "class": "card welcome" }, el("h2", null, "No report loaded"),
      "Choose a report file (the output of vantrel-query.exe, or the text a host saved from Vantrel.dll) and, if you have it, ",
      "the device_log_debug.txt of the same call; or drop them on this page. Nothing leaves this page.",
      state.compareText !== null ? el("p", null, named("The earlier report (", { name: state.compareSource }, ") is loaded: choose the report to compare it with.")) : null));
    logOnly();
    return;
  }
  const fileNotes = state.reportNotes.slice(), text = state.reportText;
  if (text.replace(/^\s+/, "") === "") {
    setMessage("error", named("The report is empty: ", { name: state.reportSource }, " holds no text."), fileNotes);
    return;
  }
  if (logs.looksLikeLog(text)) {
    setMessage("error", named("This is a diagnostic log (device_log_debug.txt), not a report: ", { name: state.reportSource },
      " holds a log's time stamp and lines. Open it together with its report (both under \u201cOpen files\u2026\u201d, or dropped together): the page tells the two apart."), fileNotes);
    logOnly();
    return;
  }
  let readResult;
  try {
    readResult = read.readReport(text);
  } catch (e) {
    if (!(e instanceof read.ParseFault)) throw e;
    setMessage("error", read.faultText(text, e), fileNotes);
    logOnly();
    return;
  }
  const report = readResult.report;
  if (readResult.trailing) fileNotes.push(note("file", readResult.trailing));
  if (!isObj(report)) {
    setMessage("error", ["This JSON document is not a Vantrel report: a report is an object, this document is "].concat(shape.describe(report), ["."])
      .map((p) => typeof p === "string" ? p : plainKit.quoted(p.name)), fileNotes);
    logOnly();
    return;
  }
  const differs = shape.reportNotes(report, readResult.end, readResult.duplicates);
  const others = fileNotes.concat(state.logNotes);
  const comparison = comparisonFor(others);
  const notes = differs.concat(others), notice = shape.noticeOf(notes);
  const computer = shown(get(report, "system", "name", "computerName"));
  // The tab's title is plain text too: the name's overrides as escapes.
  document.title = "Vantrel report" + (computer ? " \u2014 " + visible.hoverText(visible.cutText(computer, visible.NAME_MAX).head) : "");
  state.page = reportPage.showReport(view, report, logInfo, state.logSource, chooseBlock, comparison, state.processSort);
  setMessage(notice && notice.kind, notice && notice.title, notes, state.page.kit);
}

// The earlier report, read as the shown one is; a fault of it goes into
// `notes`, and the report is shown without the comparison.
function comparisonFor(notes) {
  if (state.compareText === null) return null;
  const problems = state.compareNotes.slice();
  let earlier = null;
  if (logs.looksLikeLog(state.compareText)) {
    problems.forEach((n) => notes.push(n));
    notes.push(note("file", "The earlier report (", { name: state.compareSource }, ") is a diagnostic log (device_log_debug.txt), not a report: " +
      "choose it as the log, and an earlier report here."));
    return null;
  }
  try {
    earlier = read.readReport(state.compareText).report;
    if (!isObj(earlier)) { problems.push(note("file", "The earlier report is not a report: a JSON document that is not an object.")); earlier = null; }
  } catch (e) {
    if (!(e instanceof read.ParseFault)) throw e;
    problems.push(note("file", "The earlier report cannot be compared: " + (e.truncated ? "it is cut short (" : e.trailing ? "it is not a report (" : "it is not a JSON document (") +
      e.message + ")."));
  }
  problems.forEach((n) => notes.push(n));
  // Without the earlier call's log, a report that fills the buffer may have lost list items.
  const cuts = { old: shortened.fromLength(state.compareText), new: shortened.fromLog(currentLog()) || shortened.fromLength(state.reportText) };
  return earlier ? { report: earlier, source: state.compareSource, ownSource: state.reportSource, cuts: cuts } : null;
}

// Shows a report given as text (what a file read or the embedded block yields).
function showReportText(text, source, notes) {
  state.reportText = String(text);
  state.reportSource = source || "text";
  state.reportNotes = (notes || []).map((n) => typeof n === "string" ? note("file", n) : n);
  state.page = null;
  state.processSort = FIRST_SORT;
  show();
}
// A file far longer than any report is refused before it is read.
function refusedForLength(bytes, source, slot, what) {
  if (bytes.length <= FILE_MAX_BYTES) return false;
  state[slot] = null;
  show();
  setMessage("error", named("The file ", { name: source }, " is " + bytes.length + " bytes long, far more than any Vantrel report; it is not " + what + "."));
  return true;
}
function showReportBytes(bytes, source) {
  if (refusedForLength(bytes, source, "reportText", "shown")) return;
  const d = read.decodeBytes(bytes), notes = d.note ? [d.note] : [];
  if (received.looksLikePage(d.text)) { showReceivedPage(pageOf(d), source, notes); return; }
  showReportText(d.text, source + " (" + d.encoding + ")", notes);
}
// A page written by --html (a page a customer sent), decoded: its report and
// log elements read as text (received_page.js); --html writes UTF-8 only.
function pageOf(decoded) {
  return received.readPageDecoded(decoded);
}
// A page a customer sent: nothing of it runs or is shown.
function showReceivedPage(page, source, notes) {
  const problems = notes.concat(page.problems).map((p) => note("file", p));
  takePageLog(page.logText, source + " (its log element)", []);
  if (page.reportText === null) {
    state.reportText = null;
    show();
    setMessage("error", named("The file ", { name: source }, " is a page, read as data and not opened, but its report cannot be taken from it."), problems);
    return;
  }
  showReportText(page.reportText, source + " (a page written by --html, read as data)", problems);
}
// A page's log, or the note why it has none: never an earlier file's log beside its report.
function takePageLog(logText, source, notes) {
  const log = received.logOfPage(logText);
  state.logText = log.logText;
  state.logSource = source;
  state.logBlock = -1;
  state.logNotes = notes.concat(log.note ? [log.note] : []).map((n) => note("log", n));
}
function showCompareBytes(bytes, source) {
  if (refusedForLength(bytes, source, "compareText", "compared")) return;
  const d = read.decodeBytes(bytes), notes = d.note ? [note("file", "The earlier report: " + d.note)] : [];
  let text = d.text, label = " (" + d.encoding + ")";
  if (received.looksLikePage(text)) {
    const page = pageOf(d);
    page.problems.forEach((p) => notes.push(note("file", "The earlier report: " + p)));
    text = page.reportText;
    label = " (a page written by --html, read as data)";
    if (text === null) notes.push(note("file", "The earlier report cannot be taken from the page ", { name: source }, "."));
  }
  state.compareText = text;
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
    state.logNotes = [note("log", "The log file ", { name: source }, " is too long to show (" + bytes.length + " bytes); cut out the block of the call.")];
    show();
    return;
  }
  const d = read.decodeBytes(bytes);
  state.logText = d.text;
  state.logSource = source + " (" + d.encoding + ")";
  state.logBlock = -1;
  state.logNotes = d.note ? [note("log", "Log: " + d.note)] : [];
  show();
}
// As a click on a column heading of the process table.
function sortProcesses(key) {
  if (state.page && state.page.processes.card) state.page.processes.sortBy(key);
}
function tableRows(name) {
  const rows = state.page && state.page.tables[name];
  return rows ? rows() : null;
}

// A report opened from the survey: { bytes, source, log: { bytes, source, block } or null },
// and the earlier report of the two to compare (or null).
function openFromSurvey(r, earlier) {
  state.reportText = null;
  state.logText = null;
  state.logNotes = [];
  state.compareText = null;
  if (r.log) { showLogBytes(r.log.bytes, r.log.source); state.logBlock = r.log.block; }
  if (earlier) showCompareBytes(earlier.bytes, earlier.source);
  showReportBytes(r.bytes, r.source);
}

function readBytes(file) {
  return new Promise((done, fail) => {
    const reader = new FileReader();
    reader.onload = () => done(new Uint8Array(reader.result));
    reader.onerror = fail;
    reader.readAsArrayBuffer(file);
  });
}
function readFile(file, then) {
  readBytes(file).then((bytes) => then(bytes, file.name), () => setMessage("error", named("The file ", { name: file.name }, " could not be read.")));
}
// Files chosen or dropped: many (or a folder's) are a survey; one or two are
// a report and its log, each known by its text, unless both are reports:
// then both are surveyed, side by side.
function openFiles(fileList) {
  if (state.survey.takesFiles(fileList)) return;
  const files = Array.prototype.slice.call(fileList);
  Promise.all(files.map((f) => readBytes(f).catch(() => null))).then((all) => {
    const taken = files.map((f, i) => ({ file: f, bytes: all[i] })).filter((t) => {
      if (!t.bytes) setMessage("error", named("The file ", { name: t.file.name }, " could not be read."));
      return !!t.bytes;
    });
    const looks = taken.map((t) => looksLikeReport(t.bytes));
    if (openedAs(looks) === "survey") {
      state.survey.readAll(fromInput(taken.map((t) => t.file)));
      return;
    }
    // The log first, so that the report is shown once, with it.
    taken.forEach((t, i) => { if (!looks[i]) showLogBytes(t.bytes, t.file.name); });
    taken.forEach((t, i) => { if (looks[i]) showReportBytes(t.bytes, t.file.name); });
  });
}

function readEmbedded() {
  const logEl = document.getElementById("vantrel-log");
  const logContent = logEl ? logEl.textContent : "";
  // Empty elements: the viewer itself, not a page written by --html.
  if (received.elementText(logContent) !== "") {
    const log = received.logOfElement(logContent, logEl.getAttribute("data-encoding"));
    takePageLog(log.logText, "this page", log.problem ? [log.problem] : []);
  }
  const reportEl = document.getElementById("vantrel-report");
  const reportText = received.elementText(reportEl ? reportEl.textContent : "");
  if (reportText !== "") showReportText(reportText, "this page");
  else show();
}

function start() {
  const onFile = (id, then) => document.getElementById(id).addEventListener("change", (e) => {
    if (e.target.files.length) readFile(e.target.files[0], then);
  });
  // The one chooser: the page decides from what it got, as for a drop.
  document.getElementById("open-files").addEventListener("change", (e) => {
    if (e.target.files.length) openFiles(e.target.files);
  });
  document.getElementById("open-folder").addEventListener("change", (e) => {
    if (e.target.files.length) state.survey.takesFiles(e.target.files);
  });
  onFile("compare-file", showCompareBytes);
  const zone = document.getElementById("compare-drop");
  zone.addEventListener("dragover", (e) => { e.preventDefault(); zone.classList.add("dragging"); });
  zone.addEventListener("dragleave", () => zone.classList.remove("dragging"));
  zone.addEventListener("drop", (e) => {
    e.preventDefault();
    e.stopPropagation();
    zone.classList.remove("dragging");
    document.body.classList.remove("dragging");
    if (e.dataTransfer.files.length) readFile(e.dataTransfer.files[0], showCompareBytes);
  });
  document.addEventListener("dragover", (e) => { e.preventDefault(); document.body.classList.add("dragging"); });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    document.body.classList.remove("dragging");
    if (state.survey.takesDrop(e.dataTransfer)) return;
    openFiles(e.dataTransfer.files);
  });
  state.survey = createSurvey({ readBytes, open: openFromSurvey }, state.surveyState);
  readEmbedded();
}

start();
// The page's console API (README, "Looking at a report"): what an engineer at the
// browser's console, the Chromium tests and the benchmark drive the page
// through, the same code a chosen or dropped file and the page's buttons go through.
window.VantrelViewer = { showReportText, showReportBytes, showLogText, showLogBytes, showCompareBytes, sortProcesses, tableRows };
Object.assign(window.VantrelViewer, state.survey.api);
