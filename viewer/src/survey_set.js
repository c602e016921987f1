"use strict";
// A survey being read: each file in turn becomes a row, a log or a file
// listed with the reason it is neither; when all are read, logs are paired
// with their reports and the same report sent twice is said.
//
// API
//   newSurvey() -> { rows, logs, others }
//     rows: the rows of the reports (survey_summary), in the order read, each
//       with `id` (its number from 1) and `fileRef` (what the caller gave)
//     logs: [{ path, folder, fileRef }]   others: [{ path, reason, notes }]
//   addFile(survey, file, bytes) -> "report" | "log" | "other"
//     file: { path, time (ms, the file's modified time), ref (kept as fileRef) };
//     a file over the size bound may come with bytes null and file.size
//   finish(survey) pairs the logs (survey_logs) and drops what only that needed
//   finishing(survey) -> the same work as a generator yielding between folders

const summary = require("./survey_summary.js");
const surveyRead = require("./survey_read.js");
const { pairingSteps } = require("./survey_logs.js");

function newSurvey() {
  return { rows: [], logs: [], others: [], pending: [], pendingLogs: [] };
}

function addFile(survey, file, bytes) {
  const size = bytes ? bytes.length : file.size;
  const refused = surveyRead.refusal(file.path, size);
  const c = refused ? { kind: "other", reason: refused, notes: [] } : surveyRead.classify(bytes, file.path);
  const folder = surveyRead.folderOf(file.path);
  if (c.kind === "log") {
    survey.logs.push({ path: file.path, folder: folder, fileRef: file.ref });
    survey.pendingLogs.push({ path: file.path, folder: folder, text: c.text, time: file.time || 0 });
    return "log";
  }
  if (c.kind === "report") {
    const row = summary.summarize(c.text, { path: file.path, time: file.time, encoding: c.encoding, notes: c.notes, page: c.page });
    if (!row.reason) {
      row.id = survey.rows.length + 1;
      row.fileRef = file.ref;
      survey.rows.push(row);
      survey.pending.push({ path: file.path, folder: folder, row: row, pageLog: c.page ? c.logText : undefined });
      return "report";
    }
    c.reason = row.reason;
  }
  survey.others.push({ path: file.path, reason: c.reason, notes: c.notes });
  return "other";
}

// The work of finish, yielding between folders (survey_logs.pairingSteps).
function* finishing(survey) {
  const unused = yield* pairingSteps(survey.pending, survey.pendingLogs);
  unused.forEach((u) => survey.others.push({ path: u.path, reason: u.note, notes: [] }));
  const first = new Map();
  survey.rows.forEach((r) => {
    if (first.has(r.fingerprint)) r.notes.push("The same report as " + first.get(r.fingerprint) + ".");
    else first.set(r.fingerprint, r.path);
  });
  survey.pending = [];
  survey.pendingLogs = [];   // the logs' texts: read again from their files when a report is opened
}

function finish(survey) {
  const steps = finishing(survey);
  while (!steps.next().done) { /* every step at once */ }
}

module.exports = { newSurvey, addFile, finish, finishing };
