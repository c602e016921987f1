"use strict";
// One report as one row of the survey: what the survey table shows, sorts,
// groups and filters by, kept small (the report's tree is dropped after).
//
// API
//   summarize(text, file) -> a row, or { reason } when the text is no report
//     text: the report's text; file: { path, encoding, notes, page }
//     row: { path, folder, computer, user, redacted, windows, bits, cpu, cpus,
//            memTotal, memTotalBytes, memLoad, disk: { name, free, size, freeShare } | null,
//            display: [names], playout, recording, audio: [names], netUp, netAddresses,
//            processCount, topCpu: { name, cpu } | null, topMem: { name, mem } | null,
//            classes: [class names], absent: [section keys], cpuNotMeasured,
//            notes: [texts about the file and where it differs from a report],
//            names: [[where, text]] every name to filter by, namesLowered: their
//            texts lowered and joined by NUL (the filter's first look), fingerprint }
//     Texts are the report's own ("" when the report lacks them).
//   withLog(row, info, how) -> the row's log facts: { taken, how, index, failures: [lines], reasons: {key: text} }
//     info: a log as log.logInfo gives it (index: its block); how: how it was matched
//   failuresOf(row) -> every failure the report and its log show, and the notes
//     about the file (how it differs from a report, a duplicate), as lines
//   NAMES_MAX  names kept to filter by, per report (more than any report holds)

const read = require("./read.js");
const shape = require("./shape.js");
const logs = require("./log.js");
const visible = require("./visible.js");
const redacted = require("./redacted.js");
const survey = require("./survey_read.js");
const { get, list, shown, isNum, isObj, hasSection, SECTION_ORDER } = require("./report_values.js");

// More names than a report of the library's length can hold (a device name
// takes at least 4 of its 153,599 units: 12,000 device names fit), so that
// the filter searches every name of any report the library writes.
const NAMES_MAX = 40000;

function text(v) {
  const t = shown(v);
  return t === undefined ? "" : t;
}
function numberOr(v, otherwise) {
  return isNum(v) && isFinite(v.value) ? v.value : otherwise;
}

// The fixed disk with the smallest free share.
function fullestDisk(report) {
  let best = null;
  list(get(report, "coreDevice", "disk", "info")).forEach((d) => {
    const free = shape.bytesOfText(get(d, "qwFreeBytes")), size = shape.bytesOfText(get(d, "qwTotalBytes"));
    const share = size > 0 && free >= 0 ? free / size : NaN;
    if (best === null || (!isNaN(share) && (isNaN(best.freeShare) || share < best.freeShare))) {
      best = { name: text(get(d, "name")), free: text(get(d, "qwFreeBytes")), size: text(get(d, "qwTotalBytes")), freeShare: share };
    }
  });
  return best;
}

function heaviest(processes, figure) {
  let best = null, bestValue = -Infinity;
  processes.forEach((p) => {
    const v = figure(p);
    if (v > bestValue) { best = p; bestValue = v; }
  });
  return best;
}

// A quick fingerprint of the text, so that the same report sent twice is said.
function fingerprint(t) {
  let h = 0x811c9dc5;
  for (let i = 0; i < t.length; i++) h = Math.imul(h ^ t.charCodeAt(i), 0x01000193) >>> 0;
  return t.length + ":" + h.toString(16);
}

function names(report) {
  const out = [], seen = new Set();
  function add(where, v) {
    const t = text(v);
    if (t === "") return;
    if (out.length >= NAMES_MAX) { out.cut = true; return; }
    const key = where + "\u0000" + t;
    if (!seen.has(key)) { seen.add(key); out.push([where, t]); }
  }
  list(get(report, "process", "process", "info")).forEach((p) => add("process", get(p, "name")));
  list(get(report, "media", "displayCard", "info")).forEach((d) => add("display adapter", get(d, "name")));
  ["playout", "recording"].forEach((dir) => list(get(report, "media", "audio", dir, "list")).forEach((d) => add(dir + " device", get(d, "name"))));
  list(get(report, "net", "networkCard", "list")).forEach((a) => add("network adapter", get(a, "name")));
  list(get(report, "coreDevice", "disk", "info")).forEach((d) => add("disk", get(d, "name")));
  list(get(report, "devices")).forEach((c) => {
    add("device class", get(c, "class"));
    add("device class", get(c, "desc"));
    list(get(c, "list")).forEach((d) => add("device of " + text(get(c, "class")), d));
  });
  return out;
}

function summarize(reportText, file) {
  let result;
  try {
    result = read.readReport(reportText);
  } catch (e) {
    if (!(e instanceof read.ParseFault)) throw e;
    return { reason: read.faultText(reportText, e) };
  }
  const report = result.report;
  if (!isObj(report)) return { reason: "A JSON document that is not an object, so not a Vantrel report." };
  const differs = shape.reportNotes(report, result.end, result.duplicates);
  if (!SECTION_ORDER.some((k) => hasSection(report, k))) return { reason: "A JSON object with none of the sections of a Vantrel report." };
  const processes = list(get(report, "process", "process", "info"));
  const topCpu = heaviest(processes, (p) => numberOr(get(p, "cpu_usage"), -1));
  const topMem = heaviest(processes, (p) => shape.bytesOfText(get(p, "mem")) || -1);
  const up = list(get(report, "net", "networkCard", "list")).filter((a) =>
    get(a, "status") === "avtive" && get(a, "type") !== "IF_TYPE_SOFTWARE_LOOPBACK");
  const notes = (file.notes || []).slice();
  if (result.trailing) notes.push(result.trailing);
  if (differs.length) notes.push("Differs from a Vantrel report in " + differs.total + " places; the first: " + visible.noteText(differs[0]));
  const totalCpu = get(report, "process", "totalCpuUsage"), found = names(report);
  if (found.cut) notes.push("More names than any report holds: the filter searches the first " + NAMES_MAX + " of them.");
  return {
    path: file.path, folder: survey.folderOf(file.path), fileTime: file.time || 0, encoding: file.encoding || "", page: !!file.page,
    computer: text(get(report, "system", "name", "computerName")), user: text(get(report, "system", "name", "userName")),
    redacted: redacted.isRedacted(report),
    windows: text(get(report, "system", "os", "osVersion")).trim(), bits: text(get(report, "system", "os", "osBit")),
    cpu: text(get(report, "coreDevice", "cpu", "brand")).trim(), cpus: text(get(report, "coreDevice", "cpu", "num")),
    memTotal: text(get(report, "coreDevice", "mem", "totalPhys")),
    memTotalBytes: shape.bytesOfText(get(report, "coreDevice", "mem", "totalPhys")),
    memLoad: text(get(report, "process", "phyMemUsage")),
    disk: fullestDisk(report),
    display: list(get(report, "media", "displayCard", "info")).map((d) => text(get(d, "name"))),
    playout: list(get(report, "media", "audio", "playout", "list")).length,
    recording: list(get(report, "media", "audio", "recording", "list")).length,
    audio: ["playout", "recording"].reduce((all, dir) => all.concat(list(get(report, "media", "audio", dir, "list")).map((d) => text(get(d, "name")))), []),
    hasMedia: hasSection(report, "media"), hasNet: hasSection(report, "net"), hasProcess: hasSection(report, "process"),
    netUp: up.length, netAddresses: up.reduce((n, a) => n + list(get(a, "IP", "list")).length, 0),
    processCount: processes.length,
    topCpu: topCpu ? { name: text(get(topCpu, "name")), cpu: text(get(topCpu, "cpu_usage")) } : null,
    topMem: topMem ? { name: text(get(topMem, "name")), mem: text(get(topMem, "mem")) } : null,
    classes: list(get(report, "devices")).map((c) => text(get(c, "class"))),
    absent: SECTION_ORDER.filter((k) => !hasSection(report, k)),
    cpuNotMeasured: isNum(totalCpu) && totalCpu.value === -1,
    notes: notes, names: found, namesLowered: found.map((n) => n[1]).join("\u0000").toLowerCase(), fingerprint: fingerprint(reportText.slice(0, result.end).replace(/\s+$/, "")),
    log: null
  };
}

function withLog(row, info, how) {
  const reasons = Object.create(null);
  row.absent.forEach((k) => { reasons[k] = logs.reasonFor(k, info).text; });
  return { taken: logs.takenAt(info.block), how: how, index: info.index, failures: logs.failureLines(info, row.absent),
           cpuNotMeasured: info.read.cpuNotMeasured, reasons: reasons };
}

function failuresOf(row) {
  const out = row.absent.map((k) => "\u201c" + k + "\u201d absent" + (row.log ? ": " + row.log.reasons[k] : ""));
  if (row.cpuNotMeasured || (row.log && row.log.cpuNotMeasured)) out.push("CPU usage could not be measured");
  if (row.log) row.log.failures.forEach((l) => out.push(l));
  return out.concat(row.notes);
}

module.exports = { summarize, withLog, failuresOf, fingerprint, NAMES_MAX };
