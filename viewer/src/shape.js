"use strict";
// The report's shape: what each section holds, reading values out of the
// document, and the notes that say where a document differs from a report.

// The result buffer's UTF-16 units, terminator included: kResultBufferUnits of src/query/result_buffer_size.h.
const RESULT_BUFFER_UNITS = 153600;
const REPORT_MAX_UNITS = RESULT_BUFFER_UNITS - 1;   // the longest report the library returns
const SECTION_TITLES = {
  media: "Media (display, video inputs, audio)", process: "Processes", coreDevice: "Disks, processor and memory",
  system: "Operating system", net: "Network adapters", devices: "Device classes"
};

const S = "text", N = "number", ANY = "any";
const AUDIO_DIRECTION = { list: [{ name: S, "wChannels?": N, "dwFormats?": [S] }], count: N };
const REPORT_SHAPE = {
  "media?": { displayCard: { info: [{ name: S }], count: N, mem: { totalMemory: S, dedicateMemory: S } },
              camera: { info: [ANY], count: N },
              audio: { playout: AUDIO_DIRECTION, recording: AUDIO_DIRECTION } },
  "process?": { process: { count: N, info: [{ name: S, cpu_usage: N, mem: S, vmem: S }] }, totalCpuUsage: N, phyMemUsage: N },
  "coreDevice?": { disk: { info: [{ name: S, qwTotalBytes: S, qwFreeBytes: S, dwTotalCluster: N, dwFreeCLusters: N,
                                    dwSectPerClust: N, dwBytesPerSect: N }], count: N },
                   cpu: { vendor: S, brand: S, type: S, arch: S, freq: N, num: N },
                   mem: { pageSize: S, totalPhys: S, availPhys: S, totalVirtual: S, availVirtual: S,
                          totalPageFile: N, availPageFile: N } },
  "system?": { os: { osVersion: S, osBit: N }, name: { computerName: S, userName: S }, dir: { sysDir: S, winDir: S } },
  "net?": { networkCard: { list: [{ name: S, ID: N, type: S, status: S, IP: { list: [{ family: S, addr: S }], count: N } }], count: N } },
  "devices?": [{ "class": S, desc: S, guid: S, list: [S] }]
};

// The values each numeric member can take; a figure outside them cannot come
// from the library and is marked where it is shown.
const DWORD = 4294967295, QWORD = 18446744073709551615;
function whole(min, max) { return { min: min, max: max, integer: true, maxText: max === QWORD ? "18446744073709551615" : String(max) }; }
const RANGES = {
  cpu_usage: { min: 0, max: 100, unit: " %" },
  totalCpuUsage: { min: -1, max: 100, unit: " %" },     // -1: the counters could not be read
  phyMemUsage: whole(0, 100),
  freq: { min: 0, max: 1000, unit: " GHz" },
  num: whole(1, DWORD),
  osBit: { values: [32, 64] },
  wChannels: { values: [0, 1, 2] },
  totalPageFile: whole(0, QWORD), availPageFile: whole(0, QWORD),
  dwTotalCluster: whole(0, DWORD), dwFreeCLusters: whole(0, DWORD), dwSectPerClust: whole(0, DWORD), dwBytesPerSect: whole(0, DWORD),
  ID: whole(0, DWORD),
  count: whole(0, DWORD)
};
RANGES.phyMemUsage.unit = " %";

// What is wrong with number `v` as the member `key`, or "" when it can be so.
function rangeProblem(key, v) {
  const r = Object.prototype.hasOwnProperty.call(RANGES, key) ? RANGES[key] : null;
  if (!r || !isNum(v)) return "";
  const x = v.value;
  if (r.values) return r.values.indexOf(x) >= 0 ? "" : "not a possible value (" + r.values.join(" or ") + ")";
  if (!isFinite(x) || x < r.min || x > r.max) return "outside the possible range (" + r.min + " to " + (r.maxText || r.max) + (r.unit || "") + ")";
  if (r.integer && Math.floor(x) !== x) return "not a whole number";
  return "";
}

// ---------------------------------------------------------------- access

const { isNum, isObj, SECTION_ORDER, hasSection: has } = require("./report_values.js");

function kindOf(v) {
  if (isNum(v)) return N;
  if (typeof v === "string") return S;
  if (Array.isArray(v)) return "list";
  if (v === null) return "null";
  if (typeof v === "boolean") return "true/false";
  return isObj(v) ? "object" : "nothing";
}
// "18.20 MB" as bytes, for ordering and bar lengths only; the text is what is shown.
function bytesOfText(t) {
  const m = typeof t === "string" && /^([0-9]+(?:\.[0-9]+)?) (B|KB|MB|GB)$/.exec(t);
  if (!m) return NaN;
  return Number(m[1]) * { B: 1, KB: 1024, MB: 1048576, GB: 1073741824 }[m[2]];
}
function numberOf(v) { return isNum(v) ? v.value : NaN; }

// ---------------------------------------------------------------- notes

// A note is { kind, parts }: "differs" notes say where the document is not
// what the library writes; "file" notes are about how the file came (its
// encoding, what follows the document) and "log" notes about the log. Parts
// are plain strings and { name: text } for texts from the document, which
// are shown quoted, on one line and cut (see visible.js).
function note(kind, ...parts) { return { kind: kind, parts: parts }; }

const KNOWN_KEYS = Object.create(null);
(function collect(shape) {
  if (Array.isArray(shape)) { collect(shape[0]); return; }
  if (!shape || typeof shape !== "object") return;
  Object.keys(shape).forEach((member) => {
    KNOWN_KEYS[member.replace(/\?$/, "")] = true;
    collect(shape[member]);
  });
})(REPORT_SHAPE);

// A path as parts: the report's own keys plainly, any other key quoted.
function pathParts(path) {
  let parts = [], text = "";
  path.forEach((p) => {
    if (typeof p === "number") { text += "[" + p + "]"; return; }
    if (parts.length || text) text += ".";
    if (KNOWN_KEYS[p]) { text += p; return; }
    if (text) parts.push(text);
    parts.push({ name: p });
    text = "";
  });
  if (text) parts.push(text);
  return parts.length ? parts : ["the document"];
}

function describe(v) {
  const k = kindOf(v);
  if (k === S) return ["the text ", { name: v }];
  if (k === N) return ["the number " + v.raw];
  if (k === "list") return ["a list"];
  if (k === "object") return ["an object"];
  return [k];
}

// Compares the document with the report's shape; every difference becomes a
// note, and rendering shows whatever of the rest makes sense.
// `notes` takes each note by push; a bounded list (keptNotes) counts once full.
function checkShape(value, shape, path, notes) {
  if (shape === ANY) return;
  // The note's parts are made only while notes are kept: `parts` is a function giving them.
  const differs = (parts) => notes.push(notes.full && notes.full() ? null : note("differs", ...pathParts(path), ...parts()));
  if (shape === S || shape === N) {
    if (kindOf(value) !== shape) differs(() => [": a " + shape + " was expected, the document has ", ...describe(value)]);
    else if (shape === N && typeof path[path.length - 1] === "string") {
      const problem = rangeProblem(path[path.length - 1], value);
      if (problem) differs(() => [": " + value.raw + " is " + problem]);
    }
    return;
  }
  if (Array.isArray(shape)) {
    if (!Array.isArray(value)) { differs(() => [": a list was expected, the document has ", ...describe(value)]); return; }
    for (let i = 0; i < value.length; i++) {
      path.push(i);
      checkShape(value[i], shape[0], path, notes);
      path.pop();
    }
    return;
  }
  if (kindOf(value) !== "object") { differs(() => [": an object was expected, the document has ", ...describe(value)]); return; }
  const known = Object.create(null);
  Object.keys(shape).forEach((member) => {
    const optional = member.slice(-1) === "?", key = optional ? member.slice(0, -1) : member;
    known[key] = true;
    path.push(key);
    if (has(value, key)) checkShape(value[key], shape[member], path, notes);
    else if (!optional) differs(() => [": missing"]);
    path.pop();
  });
  Object.keys(value).forEach((key) => {
    if (known[key]) return;
    path.push(key);
    differs(() => [": not a key of a Vantrel report (ignored)"]);
    path.pop();
  });
  if (has(shape, "count") && isNum(value.count)) {
    const items = Array.isArray(value.list) ? value.list : Array.isArray(value.info) ? value.info : null;
    const isDisk = path[path.length - 1] === "disk";   // counts every drive letter, lists fixed drives only
    if (items && (isDisk ? value.count.value < items.length : value.count.value !== items.length)) {
      path.push("count");
      differs(() => [": says " + value.count.raw + " but the list has " + items.length]);
      path.pop();
    }
  }
}

// Notes kept up to `keep`; the rest only counted (a million differences
// build no million notes). push(null) counts one without building it.
function keptNotes(keep) {
  const list = [];
  let total = 0;
  return {
    full: () => total >= keep,
    push: (n) => { if (total++ < keep) list.push(n); },
    // The kept notes, then one that counts the rest; `total` every difference.
    done: () => {
      const out = list.slice();
      if (total > keep) out.push(note("differs", "\u2026 and " + (total - keep) + " more places where the document differs from a report."));
      out.total = total;
      return out;
    }
  };
}
const NOTES_KEPT = 20;

// Every note about a parsed document: its length, duplicate keys, its shape;
// the first NOTES_KEPT kept and the rest counted in one last note. The list's
// `total` is the number of differences.
function reportNotes(report, textLength, duplicates) {
  const notes = keptNotes(NOTES_KEPT);
  if (!isObj(report)) return notes.done();
  if (!SECTION_ORDER.some((k) => has(report, k))) {
    notes.push(note("differs", "The document has none of the sections of a Vantrel report (" + SECTION_ORDER.join(", ") + ")."));
  }
  if (textLength > REPORT_MAX_UNITS) {
    notes.push(note("differs", "The text is " + textLength + " characters long, more than any report Vantrel.dll returns (" + REPORT_MAX_UNITS + " UTF-16 units)."));
  }
  duplicates.forEach((p) => notes.push(note("differs", ...pathParts(p), ": the key appears more than once; the last one is shown")));
  checkShape(report, REPORT_SHAPE, [], notes);
  return notes.done();
}

// The message over the page: "differs" only when a note says the document
// differs; notes about the files alone are information.
function noticeOf(notes) {
  if (notes.some((n) => n.kind === "differs")) {
    return { kind: "note", title: "This document differs from a Vantrel report; it is shown as far as it makes sense." };
  }
  return notes.length ? { kind: "info", title: "About the files" } : null;
}

module.exports = {
  RESULT_BUFFER_UNITS, REPORT_MAX_UNITS, SECTION_TITLES, REPORT_SHAPE, kindOf, bytesOfText, numberOf, rangeProblem, note, pathParts, describe,
  checkShape, reportNotes, keptNotes, NOTES_KEPT, noticeOf
};
