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
//                  lists: { "display adapters" | "audio playout devices" | "audio recording devices" |
//                           "network adapters" | "device classes": { leftOut, total } },
//                  addresses: [{ id, leftOut, total }]   (of the adapter of that "ID"),
//                  lines: [line, ...], maybe: bool }
//   processNote(s, listed) -> "3,000 processes on the machine; the 1,150 heaviest are listed" | null
//   classNotes(s, classes) -> per class of the report, "420 device names; the first 120 are listed" | null
//   listNote(s, what) -> for one of the lists above, "260 audio playout devices; the first 212 are listed" | null
//   addressNote(s, id) -> for the adapter of that "ID", "2,600 addresses; the first 2,131 are listed" | null
//   glanceText(s) -> the sentence for the page's failures | null
//   withoutLeftOut(result, oldS, newS) -> the comparison without the changes a shortened
//                                          list explains, and { hidden } their number

const { RESULT_BUFFER_UNITS } = require("./shape.js");

const PROCESSES = /^\[WARNING\] report too long, (\d+) of (\d+) processes left out$/;
const CLASS_NAMES = /^\[WARNING\] report too long, (\d+) of (\d+) device names of class (\{[0-9A-Fa-f-]*\}) left out$/;
const ADDRESSES = /^\[WARNING\] report too long, (\d+) of (\d+) addresses of network adapter (\d+) left out$/;
// The other lists the library shortens, as its log names them (each keeps its first items).
const LISTS = ["display adapters", "audio playout devices", "audio recording devices", "network adapters", "device classes"];
const LIST = /^\[WARNING\] report too long, (\d+) of (\d+) (.*) left out$/;
// How close to the result buffer's units a report must come to have lost
// items: the longest device name the library reads (1,000 bytes, escaped) and
// its separator.
const FILLED_WITHIN = 6010;

function grouped(n) {
  return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ",");
}

function fromLog(logInfo) {
  if (!logInfo) return null;
  const s = empty(false);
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
      return;
    }
    m = ADDRESSES.exec(line);
    if (m) {
      s.addresses.push({ id: Number(m[3]), leftOut: Number(m[1]), total: Number(m[2]) });
      s.lines.push(line);
      return;
    }
    m = LIST.exec(line);
    if (m && LISTS.indexOf(m[3]) >= 0) {
      s.lists[m[3]] = { leftOut: Number(m[1]), total: Number(m[2]) };
      s.lines.push(line);
    }
  });
  return s;
}

function empty(maybe) {
  return { processes: null, classes: [], lists: {}, addresses: [], lines: [], maybe: maybe };
}

function fromLength(text) {
  if (typeof text !== "string" || text.length < RESULT_BUFFER_UNITS - 1 - FILLED_WITHIN) return null;
  return empty(true);
}

function isShortened(s) {
  return !!(s && (s.maybe || s.processes || s.classes.length || s.addresses.length || Object.keys(s.lists).length));
}

// "the first 212 are listed", or for one item "only the first is listed".
function listedText(kept, which) {
  return kept === 1 ? "only the " + which + " is listed" : "the " + (which === "first" ? "first " + grouped(kept) : grouped(kept) + " " + which) + " are listed";
}

function firstListed(total, kept, what) {
  return grouped(total) + " " + what + "; " + listedText(kept, "first") + " (the report was too long for the result buffer)";
}

function listNote(s, what) {
  const l = s && s.lists[what];
  return l ? firstListed(l.total, l.total - l.leftOut, what + " on the machine") : null;
}

function addressNote(s, id) {
  const a = s && s.addresses.find((x) => x.id === id);
  return a ? firstListed(a.total, a.total - a.leftOut, "addresses") : null;
}

function processNote(s, listed) {
  if (!s || !s.processes) return null;
  return grouped(s.processes.total) + " processes on the machine; " + listedText(s.processes.total - s.processes.leftOut, "heaviest") +
    " (the report was too long for the result buffer" +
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
    notes[at] = grouped(c.total) + " device names in this class; " + listedText(c.total - c.leftOut, "first") +
      " (the report was too long for the result buffer)";
    at++;
  });
  return notes;
}

function glanceText(s) {
  if (!s) return null;
  const parts = [];
  if (s.processes) {
    parts.push(grouped(s.processes.leftOut) + " of " + grouped(s.processes.total) + " processes are left out (" +
      listedText(s.processes.total - s.processes.leftOut, "heaviest") + ")");
  }
  if (s.classes.length) {
    let names = 0;
    s.classes.forEach((c) => { names += c.leftOut; });
    parts.push(grouped(names) + " device names of " + grouped(s.classes.length) + " device class" + (s.classes.length > 1 ? "es" : "") +
      " are left out (each keeps its first names)");
  }
  LISTS.forEach((what) => {
    const l = s.lists[what];
    if (l) parts.push(grouped(l.leftOut) + " of " + grouped(l.total) + " " + what + " are left out (" + listedText(l.total - l.leftOut, "first") + ")");
  });
  if (s.addresses.length) {
    let addresses = 0;
    s.addresses.forEach((a) => { addresses += a.leftOut; });
    parts.push(grouped(addresses) + " addresses of " + grouped(s.addresses.length) + " network adapter" + (s.addresses.length > 1 ? "s" : "") +
      " are left out (each keeps its first addresses)");
  }
  if (!parts.length) return null;
  return "The report was too long for the result buffer and its longest lists were shortened: " + parts.join("; ") + ". The log says:";
}

// What a shortened list explains on the side that lost items: an item of
// it missing there (removed, or added on the other side), and a "count" of
// it smaller there. Each list by the step the comparison gives its items
// (compare.js) and the path of its "count".
const EXPLAINED = [
  { section: "media", what: "display adapter", count: "displayCard.count", list: "display adapters" },
  { section: "media", what: "playout device", count: "audio.playout.count", list: "audio playout devices" },
  { section: "media", what: "recording device", count: "audio.recording.count", list: "audio recording devices" },
  { section: "net", what: "adapter", count: "networkCard.count", list: "network adapters" },
  { section: "devices", what: "device class", list: "device classes" },
];

// The side that lacks an item, or has the smaller count: the old report's
// for an added item, the new one's for a removed one.
function lackingSide(change, oldS, newS) {
  if (change.kind === "removed") return newS;
  if (change.kind === "added") return oldS;
  if (typeof change.old === "number" || typeof change.new === "number" || (change.old && change.new)) {
    const o = Number(change.old && change.old.value !== undefined ? change.old.value : change.old);
    const n = Number(change.new && change.new.value !== undefined ? change.new.value : change.new);
    return n < o ? newS : o < n ? oldS : null;
  }
  return null;
}

// A process list that lost items on one side explains a name missing, or
// counted fewer, there; a device class that lost names explains names missing
// there; an adapter whose addresses were cut (which one the comparison's step
// does not say) explains addresses missing there; every other list that lost
// items explains its items missing and its "count" smaller there. Changes of
// the items both sides list still count.
function explained(change, oldS, newS) {
  const step = change.item[0];
  if (change.section === "process" && step && step.what === "process" && change.key === "count") {
    return (isShortened(newS) && (newS.maybe || newS.processes) && change.new < change.old) ||
      (isShortened(oldS) && (oldS.maybe || oldS.processes) && change.old < change.new);
  }
  if (change.section === "devices" && step && step.what === "device class" && change.item[1] && change.item[1].what === "device") {
    const side = change.kind === "removed" ? newS : change.kind === "added" ? oldS : null;
    if (!side) return false;
    // A class is named by its "class" and its GUID, the GUID last (compare.js).
    const guid = typeof step.name === "string" ? step.name.split(" ").pop() : undefined;
    return side.maybe || side.classes.some((c) => c.guid === guid);
  }
  const ofAdapter = change.section === "net" && step && step.what === "adapter";
  if (ofAdapter && ((change.item.length === 1 && change.key === "IP.count") ||
                    (change.item[1] && change.item[1].what === "address" && change.key === undefined))) {
    const side = lackingSide(change, oldS, newS);
    return !!(side && (side.maybe || side.addresses.length));
  }
  return EXPLAINED.some((e) => {
    if (change.section !== e.section) return false;
    const ofItem = step && step.what === e.what && change.item.length === 1 && change.key === undefined;
    const ofCount = !step && e.count && change.key === e.count;
    if (!ofItem && !ofCount) return false;
    const side = lackingSide(change, oldS, newS);
    return !!(side && (side.maybe || side.lists[e.list]));
  });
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

module.exports = { fromLog, fromLength, isShortened, processNote, classNotes, listNote, addressNote, glanceText, withoutLeftOut, grouped };
