"use strict";
// The columns of the survey table: each its title, its text in a row (the
// report's own texts), and what it sorts by.
//
// API
//   COLUMNS: [{ key, title, text(row) -> string, order(row) -> number | string }]
//     order: a number for figures (NaN sorts last), a text otherwise
//   column(key) -> that column, or undefined
//   diskText(row), takenOf(row)  texts the view shows as well (takenOf: the log's
//     time stamp, or the file's time followed by "(the file's time)")

const { failuresOf } = require("./survey_summary.js");
const { bytesOfText } = require("./shape.js");

// The log's time stamp; without a log, the file's time (this page's clock), said as such.
function takenOf(row) {
  if (row.log) return row.log.taken;
  if (!(row.fileTime > 0)) return "";
  const d = new Date(row.fileTime), two = (n) => String(n).padStart(2, "0");
  return d.getFullYear() + "-" + two(d.getMonth() + 1) + "-" + two(d.getDate()) + " " + two(d.getHours()) + ":" + two(d.getMinutes()) + ":" +
    two(d.getSeconds()) + " (the file's time)";
}
function diskText(row) {
  const d = row.disk;
  if (!d) return "";
  return d.name + " free " + d.free + " of " + d.size + (isNaN(d.freeShare) ? "" : " (" + Math.round(d.freeShare * 100) + " %)");
}
function num(t) { return t === "" ? NaN : Number(t); }
function heavy(p, figure) { return p ? p.name + " (" + p[figure] + (figure === "cpu" ? " %" : "") + ")" : ""; }

const COLUMNS = [
  { key: "file", title: "File", text: (r) => r.path },
  { key: "computer", title: "Computer", text: (r) => r.computer },
  { key: "user", title: "User", text: (r) => r.user },
  { key: "taken", title: "Taken", text: takenOf },
  { key: "windows", title: "Windows", text: (r) => r.windows },
  { key: "bits", title: "Bits", text: (r) => r.bits, order: (r) => num(r.bits) },
  { key: "cpu", title: "Processor", text: (r) => r.cpu },
  { key: "cpus", title: "Processors", text: (r) => r.cpus, order: (r) => num(r.cpus) },
  { key: "memory", title: "Memory", text: (r) => r.memTotal, order: (r) => r.memTotalBytes },
  { key: "load", title: "Memory load %", text: (r) => r.memLoad, order: (r) => num(r.memLoad) },
  { key: "disk", title: "Fullest fixed disk", text: diskText, order: (r) => (r.disk ? r.disk.freeShare : NaN) },
  { key: "display", title: "Display adapters", text: (r) => r.display.join("; ") },
  { key: "audio", title: "Audio (playout/recording)", text: (r) => (r.hasMedia ? r.playout + "/" + r.recording : ""),
    order: (r) => (r.hasMedia ? r.playout + r.recording : NaN) },
  { key: "net", title: "Adapters up (addresses)", text: (r) => (r.hasNet ? r.netUp + " (" + r.netAddresses + ")" : ""),
    order: (r) => (r.hasNet ? r.netUp : NaN) },
  { key: "processes", title: "Processes", text: (r) => (r.hasProcess ? String(r.processCount) : ""), order: (r) => (r.hasProcess ? r.processCount : NaN) },
  { key: "topCpu", title: "Heaviest by CPU", text: (r) => heavy(r.topCpu, "cpu"), order: (r) => (r.topCpu ? num(r.topCpu.cpu) : NaN) },
  { key: "topMem", title: "Heaviest by memory", text: (r) => heavy(r.topMem, "mem"), order: (r) => (r.topMem ? bytesOfText(r.topMem.mem) : NaN) },
  { key: "classes", title: "Device classes", text: (r) => String(r.classes.length), order: (r) => r.classes.length },
  { key: "failures", title: "Failures", text: (r) => failuresOf(r).join("; "), order: (r) => failuresOf(r).length },
  { key: "log", title: "Log", text: (r) => (r.log ? r.log.how : r.logNote || "") }
];

function column(key) {
  return COLUMNS.filter((c) => c.key === key)[0];
}

module.exports = { COLUMNS, column, diskText, takenOf };
