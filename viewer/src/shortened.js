"use strict";
// Lists the library shortened because the report did not fit its result
// buffer: what a log block says went, the notes the page shows where a list
// stands and at a glance, and a comparison that does not take a left-out
// item for a removed one.
//
// API
//   fromLog(logInfo) -> shortening | null   what the chosen block says; null without a log
//   fromLength(text) -> shortening | null   for a report without its log: one whose text
//                                           fills the result buffer may have lost items of
//                                           any list (every list "maybe"), else null
//   shortening = { processes: { leftOut, total } | null, classes: [{ guid, leftOut, total, line }],
//                  lines: [line, ...], maybe: bool }
//   processNote(s, listed) -> "3,000 processes on the machine; the 1,150 heaviest are listed" | null
//   classNotes(s, classes) -> per class of the report, "420 device names; the first 120 are listed" | null
//   glanceText(s) -> the sentence for the page's failures | null
//   withoutLeftOut(result, oldS, newS) -> the comparison without the changes a shortened
//                                          list explains, and { hidden } their number

const PROCESSES = /^\[WARNING\] report too long, (\d+) of (\d+) processes left out$/;
const CLASS_NAMES = /^\[WARNING\] report too long, (\d+) of (\d+) device names of class (\{[0-9A-Fa-f-]*\}) left out$/;
// The result buffer's units, terminator included, and how close to them a
// report must come to have lost items: the longest device name the library
// reads (1,000 bytes, escaped) and its separator.
const RESULT_BUFFER_UNITS = 153600;
const FILLED_WITHIN = 6010;

function grouped(n) {
  return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ",");
}

function fromLog(logInfo) {
  if (!logInfo) return null;
  const s = { processes: null, classes: [], lines: [], maybe: false };
  logInfo.block.lines.forEach((line) => {
    let m = PROCESSES.exec(line);
    if (m) {
      s.processes = { leftOut: Number(m[1]), total: Number(m[2]) };
      s.lines.push(line);
      return;
    }
    m = CLASS_NAMES.exec(line);
    if (m) {
      s.classes.push({ guid: m[3], leftOut: Number(m[1]), total: Number(m[2]), line: line });
      s.lines.push(line);
    }
  });
  return s;
}

function fromLength(text) {
  if (typeof text !== "string" || text.length < RESULT_BUFFER_UNITS - 1 - FILLED_WITHIN) return null;
  return { processes: null, classes: [], lines: [], maybe: true };
}

function isShortened(s) {
  return !!(s && (s.maybe || s.processes || s.classes.length));
}

function processNote(s, listed) {
  if (!s || !s.processes) return null;
  return grouped(s.processes.total) + " processes on the machine; the " + grouped(s.processes.total - s.processes.leftOut) +
    " heaviest are listed (the report was too long for the result buffer" +
    (listed !== s.processes.total - s.processes.leftOut ? "; the list here holds " + grouped(listed) + ", the log block may belong to another call" : "") + ")";
}

// The lines name the classes by GUID, in the order of the report's classes.
function classNotes(s, classes) {
  const notes = classes.map(() => null);
  if (!s) return notes;
  let at = 0;
  s.classes.forEach((c) => {
    while (at < classes.length && !(classes[at] && classes[at].guid === c.guid)) at++;
    if (at === classes.length) return;
    notes[at] = grouped(c.total) + " device names in this class; the first " + grouped(c.total - c.leftOut) +
      " are listed (the report was too long for the result buffer)";
    at++;
  });
  return notes;
}

function glanceText(s) {
  if (!s || !(s.processes || s.classes.length)) return null;
  const parts = [];
  if (s.processes) {
    parts.push(grouped(s.processes.leftOut) + " of " + grouped(s.processes.total) + " processes are left out (the " +
      grouped(s.processes.total - s.processes.leftOut) + " heaviest are listed)");
  }
  if (s.classes.length) {
    let names = 0;
    s.classes.forEach((c) => { names += c.leftOut; });
    parts.push(grouped(names) + " device names of " + grouped(s.classes.length) + " device class" + (s.classes.length > 1 ? "es" : "") +
      " are left out (each keeps its first names)");
  }
  return "The report was too long for the result buffer and its longest lists were shortened: " + parts.join("; ") + ". The log says:";
}

// A process list that lost items on one side explains a name missing, or
// counted fewer, there; a device class that lost names explains names missing
// there. Changes of the items both sides list still count.
function explained(change, oldS, newS) {
  const step = change.item[0];
  if (!step) return false;
  if (change.section === "process" && step.what === "process" && change.key === "count") {
    return (isShortened(newS) && (newS.maybe || newS.processes) && change.new < change.old) ||
      (isShortened(oldS) && (oldS.maybe || oldS.processes) && change.old < change.new);
  }
  if (change.section === "devices" && step.what === "device class" && change.item[1] && change.item[1].what === "device") {
    const side = change.kind === "removed" ? newS : change.kind === "added" ? oldS : null;
    if (!side) return false;
    // A class is named by its "class" and its GUID, the GUID last (compare.js).
    const guid = typeof step.name === "string" ? step.name.split(" ").pop() : undefined;
    return side.maybe || side.classes.some((c) => c.guid === guid);
  }
  return false;
}

function withoutLeftOut(result, oldS, newS) {
  if (!isShortened(oldS) && !isShortened(newS)) return { result: result, hidden: 0 };
  let hidden = 0;
  function keep(c) {
    if (!explained(c, oldS, newS)) return true;
    hidden++;
    return false;
  }
  const out = { onlyInOld: result.onlyInOld, onlyInNew: result.onlyInNew, facts: result.facts.filter(keep), moving: result.moving.filter(keep) };
  return { result: out, hidden: hidden };
}

module.exports = { fromLog, fromLength, isShortened, processNote, classNotes, glanceText, withoutLeftOut, grouped };
