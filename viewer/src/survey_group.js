"use strict";
// Grouping the rows of a survey: the reports of one machine together, newest
// first, and the rows counted by the value of a column.
//
// API
//   machineKey(row)      what makes two reports one machine's: the same computer
//                        name (compared without regard to case, as Windows
//                        compares names), or for a redacted or nameless report
//                        the same placeholder in the same folder
//   newestFirst(a, b)    the order within a machine: by when each was taken,
//                        the log's time stamp where a log says it, else the
//                        file's time (takenTime)
//   takenTime(row, clock) -> { ms, from: "log" | "file" | "" } when the report was
//                        taken on the machine's clock (ms, a local time read as
//                        UTC; NaN unknown): its log's time stamp, else its file's
//                        time moved by `clock` (ms the machine's clock is ahead
//                        of UTC; the page's own time zone when not given)
//   machineGroups(rows) -> [{ key, rows }] in the order the groups' first rows
//                        come in `rows`, each group's rows newest first; the
//                        machine's clock learned from its reports that have
//                        both a log and a file's time
//   GROUP_BY: [{ key, title }] the columns the table can be grouped by; and
//                        "class:NAME" groups by that device class, present or absent
//   groupBy(rows, by) -> [{ value, rows, machines }] the most rows first; a row
//                        with two display adapters counts under each

const { column } = require("./survey_columns.js");

// Each row's key made once: a table of 10,000 rows is grouped again on every sort.
const keys = new WeakMap();
function machineKey(row) {
  let key = keys.get(row);
  if (key === undefined) keys.set(row, key = keyOf(row));
  return key;
}
function keyOf(row) {
  const name = row.computer.trim();
  if (name === "" || row.redacted) return "placeholder\u0000" + name + "\u0000" + row.folder;
  return "name\u0000" + name.toUpperCase();
}

// "2026-12-22 09:00:03" as ms, read as UTC; NaN for "".
function stampMs(taken) {
  const m = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$/.exec(taken || "");
  return m ? Date.UTC(+m[1], m[2] - 1, +m[3], +m[4], +m[5], +m[6]) : NaN;
}
function pageClock(ms) { return -new Date(ms).getTimezoneOffset() * 60000; }

function takenTime(row, clock) {
  const fromLog = stampMs(row.log ? row.log.taken : "");
  if (!isNaN(fromLog)) return { ms: fromLog, from: "log" };
  if (!(row.fileTime > 0)) return { ms: NaN, from: "" };
  return { ms: row.fileTime + (clock === undefined ? pageClock(row.fileTime) : clock), from: "file" };
}

function newerFirst(ta, tb) {
  if (isNaN(ta) || isNaN(tb)) return isNaN(ta) === isNaN(tb) ? 0 : isNaN(ta) ? 1 : -1;
  return tb - ta;
}
function newestFirst(a, b) { return newerFirst(takenTime(a).ms, takenTime(b).ms); }

// The rows newest first, each one's time read once.
function sortedNewestFirst(rows, clock) {
  return rows.map((r, i) => ({ r: r, i: i, t: takenTime(r, clock).ms }))
    .sort((a, b) => newerFirst(a.t, b.t) || a.i - b.i).map((x) => x.r);
}

// How far the machine's clock is ahead of UTC, from a report with both times
// (the log's stamp is when the call began, the file is written as it ends:
// rounded to the quarter hour that time zones keep); undefined when none has both.
function clockOf(rows) {
  const both = rows.filter((r) => r.fileTime > 0 && !isNaN(stampMs(r.log ? r.log.taken : "")))[0];
  if (!both) return undefined;
  const quarter = 15 * 60000;
  return Math.round((stampMs(both.log.taken) - both.fileTime) / quarter) * quarter;
}

function machineGroups(rows) {
  const groups = new Map();
  rows.forEach((r) => {
    const key = machineKey(r);
    if (!groups.has(key)) groups.set(key, { key: key, rows: [] });
    groups.get(key).rows.push(r);
  });
  const out = Array.from(groups.values());
  out.forEach((g) => { if (g.rows.length > 1) g.rows = sortedNewestFirst(g.rows, clockOf(g.rows)); });
  return out;
}

const GROUP_BY = [{ key: "windows", title: "Windows name" }, { key: "bits", title: "Bits" }, { key: "cpu", title: "Processor" },
                  { key: "display", title: "Display adapter" }];

function valuesOf(row, by) {
  if (by.indexOf("class:") === 0) return [row.classes.indexOf(by.slice(6)) >= 0 ? "present" : "absent"];
  if (by === "display") return row.display.length ? row.display : [""];
  return [column(by).text(row)];
}

function groupBy(rows, by) {
  const groups = new Map();
  rows.forEach((r) => {
    new Set(valuesOf(r, by)).forEach((v) => {
      if (!groups.has(v)) groups.set(v, { value: v, rows: [] });
      groups.get(v).rows.push(r);
    });
  });
  const out = Array.from(groups.values());
  out.forEach((g) => { g.machines = new Set(g.rows.map(machineKey)).size; });
  return out.sort((a, b) => b.rows.length - a.rows.length || (a.value < b.value ? -1 : a.value > b.value ? 1 : 0));
}

module.exports = { machineKey, newestFirst, takenTime, machineGroups, GROUP_BY, groupBy };
