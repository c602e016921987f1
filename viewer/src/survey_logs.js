"use strict";
// Which log block belongs to which report of a survey. A log holds no name
// of its report, so a block is only ever given to a report by one of these
// rules, said in the row, and never when the block contradicts the report:
//   - a page written by --html: the log element of the page itself;
//   - the one log of a folder (a file with a call's time stamp, such as
//     device_log_debug.txt) and the reports beside it:
//       "report-K.json" (what --save-each writes): the K-th call of the
//         run of N calls that wrote them, N the highest K. The run ends the
//         log when the log was written with report-N.json; when it was
//         written later, later calls (of another run) end it, and the run is
//         the one place among the log's calls whose ends lie apart as the
//         files' times do (none or two such places: not paired);
//       the one other report of the folder: the last block, when the folder
//         has no numbered reports or when it is the same text as the
//         highest-numbered one (the report of the last call, printed too);
//   - anything else (two logs in a folder, two other reports) is not
//     paired, with the reason; nor is a report when the log was written well
//     after it (its file's time and the log's, where both are known): a later
//     call in the folder then ends the log, and counting back from its last
//     call would give the report another call's block.
// A block contradicts a report when it says a stage succeeded whose section
// the report lacks, or that a stage failed (or its section went for length)
// whose section the report holds.
//
// API
//   pairLogs(reports, logFiles) -> [{ path, note }] about logs no report took
//     reports: [{ path, folder, row, pageLog }]  pageLog: the text of a page's
//              log element, null for a page whose log cannot be read, undefined
//              for a report file
//     logFiles: [{ path, folder, text, time }]  time: the file's modified time (ms), 0 unknown
//     Sets each row's `log` (summary.withLog) or its `logNote` (why none).
//   pairingSteps(reports, logFiles) -> the same work as a generator that yields
//     after each folder (and page), returning pairLogs's answer

const logs = require("./log.js");
const received = require("./received_page.js");
const summary = require("./survey_summary.js");
const { baseName } = require("./survey_read.js");

const NUMBERED = /^report-([1-9][0-9]{0,8})\.json$/i;
// A report is written as its call ends, the log during it: a log written this
// much after the report holds a later call (a call costs seconds).
const LATER_CALL_MS = 60 * 1000;
// A numbered report is written as its call ends, and the log's last line just
// before: a log written this much after report-N.json holds a later call.
// The same bound is how far a call's end (its time stamp, whole seconds, plus
// its cost) and its report file's time may lie apart, each counted back from
// the log's last call and from the log file's time.
const RUN_SLACK_MS = 1250;

// Where the run of `highest` calls that wrote the numbered reports ends among
// the log's stamped blocks: { at } (the index of the run's last call in
// `stamped`), or { note } why it cannot be told.
function runOf(log, blocks, stamped, numbered, highest) {
  const last = numbered.filter((x) => x.k === highest)[0];
  const known = numbered.every((x) => x.r.row.fileTime > 0) && log.time > 0;
  if (!known || log.time - last.r.row.fileTime <= RUN_SLACK_MS) return { at: stamped.length - 1 };
  const ends = stamped.map((i) => logs.endedAt(blocks[i])), logEnd = ends[ends.length - 1];
  const fits = [];
  for (let at = highest - 1; at < stamped.length; at++) {
    const fit = numbered.every((x) => {
      const end = ends[at - highest + x.k];
      return !isNaN(end) && Math.abs((logEnd - end) - (log.time - x.r.row.fileTime)) <= RUN_SLACK_MS;
    });
    if (fit) fits.push(at);
  }
  if (fits.length === 1) return { at: fits[0] };
  return { note: "Not paired with " + log.path + ": it was written " + Math.round((log.time - last.r.row.fileTime) / 1000) + " s after " + last.r.path +
    ", so a later call than that report's ends it, and " + (fits.length ? fits.length + " runs of " + highest + " calls in it fit"
    : "no run of " + highest + " calls in it fits") + " the files' times." };
}

// Why the log's last call cannot be this report's, or "".
function writtenAfter(log, r) {
  if (!(log.time > 0) || !(r.row.fileTime > 0) || log.time - r.row.fileTime <= LATER_CALL_MS) return "";
  return "Not paired with " + log.path + ": it was written " + Math.round((log.time - r.row.fileTime) / 1000) + " s after " + r.path +
    ", so a later call than that report's ends it.";
}

function contradiction(row, info) {
  const absent = new Set(row.absent);
  for (const key of Object.keys(info.read.stages)) {
    const s = info.read.stages[key];
    if (absent.has(key) && s.line && !s.failed && !s.dropped) return "it says \u201c" + key + "\u201d was collected, the report lacks it";
    if (!absent.has(key) && (s.failed || s.dropped)) return "it says \u201c" + key + "\u201d " + (s.dropped ? "was left out" : "failed") + ", the report holds it";
  }
  return "";
}

function give(r, log, index, how) {
  const info = logs.logInfo(log.text, index);
  const against = contradiction(r.row, info);
  if (against) {
    r.row.logNote = "Not paired with " + log.path + " (" + how + "): the block does not fit this report (" + against + ").";
    return false;
  }
  r.row.log = summary.withLog(r.row, info, how);
  r.row.log.source = log.path;
  return true;
}

function pairFolder(reports, folderLogs, unused) {
  if (!folderLogs.length) {
    reports.forEach((r) => { r.row.logNote = "No log beside this report."; });
    return;
  }
  if (folderLogs.length > 1) {
    reports.forEach((r) => { r.row.logNote = "Its folder holds " + folderLogs.length + " logs: which one is this report's cannot be told, so none is taken."; });
    return;
  }
  const log = folderLogs[0], blocks = logs.splitLog(log.text);
  const stamped = [];
  blocks.forEach((b, i) => { if (b.timestamp) stamped.push(i); });
  const numbered = [], others = [];
  reports.forEach((r) => {
    const m = NUMBERED.exec(baseName(r.path));
    if (m) numbered.push({ r: r, k: Number(m[1]) }); else others.push(r);
  });
  const highest = numbered.reduce((n, x) => Math.max(n, x.k), 0);
  const last = numbered.filter((x) => x.k === highest)[0];
  const run = last && highest <= stamped.length ? runOf(log, blocks, stamped, numbered, highest) : null;
  // The printed report is the run's last call's only when that call ends the log.
  const later = !last ? "" : run && run.note ? run.note : run && run.at < stamped.length - 1 ? "Not paired with " + log.path +
    ": later calls than the run of " + last.r.path + " end it." : writtenAfter(log, last.r);
  let taken = 0;
  numbered.forEach((x) => {
    if (highest > stamped.length) {
      x.r.row.logNote = "Not paired with " + log.path + ": it holds " + stamped.length + " calls, fewer than the numbered reports beside it (" + highest + ").";
    } else if (run.note) {
      x.r.row.logNote = run.note;
    } else {
      const at = run.at - highest + x.k;
      const where = run.at === stamped.length - 1 ? "counted back from its last call"
        : "in the run of " + highest + " calls ending with call " + (run.at + 1) + " (their ends lie apart as the files' times do; later calls are a later run's)";
      if (give(x.r, log, stamped[at], "call " + (at + 1) + " of " + stamped.length + " in " + log.path + ", by the number in the file name, " + where)) taken++;
    }
  });
  others.forEach((r) => {
    if (others.length > 1) {
      r.row.logNote = "Its folder holds " + reports.length + " reports and one log (" + log.path + "): which call is this report's cannot be told, so none is taken.";
    } else if (last && last.r.row.fingerprint !== r.row.fingerprint) {
      r.row.logNote = "Not paired with " + log.path + ": beside numbered reports, only the same text as the last of them is the last call's report.";
    } else if (later || writtenAfter(log, r)) {
      r.row.logNote = later || writtenAfter(log, r);
    } else if (!stamped.length) {
      r.row.logNote = "The log beside it holds no call.";
    } else if (give(r, log, stamped[stamped.length - 1], "the last call in " + log.path + (last ? ", the same report as " + last.r.path : ", the only report beside it"))) taken++;
  });
  if (!taken) unused.push({ path: log.path, note: "A log that no report beside it was paired with." });
}

// The pairing a folder at a time: yields after each folder, so that a caller
// can let the page answer between them; returns what pairLogs returns.
function* pairingSteps(reports, logFiles) {
  const unused = [], folders = new Map();
  function folder(name) {
    if (!folders.has(name)) folders.set(name, { reports: [], logs: [] });
    return folders.get(name);
  }
  for (const r of reports) {
    if (r.pageLog === undefined) { folder(r.folder).reports.push(r); continue; }
    const own = received.logOfPage(r.pageLog);
    if (own.logText === null) { r.row.logNote = own.note; continue; }
    const info = logs.logInfo(own.logText, -1);
    if (info) r.row.log = summary.withLog(r.row, info, "the page's own log element");
    else r.row.logNote = "The page's log element holds no call.";
    yield;
  }
  logFiles.forEach((l) => folder(l.folder).logs.push(l));
  for (const f of folders.values()) {
    if (f.reports.length) pairFolder(f.reports, f.logs, unused);
    else f.logs.forEach((l) => unused.push({ path: l.path, note: "A log without a report beside it." }));
    yield;
  }
  return unused;
}

function pairLogs(reports, logFiles) {
  const steps = pairingSteps(reports, logFiles);
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

module.exports = { pairLogs, pairingSteps, contradiction };
