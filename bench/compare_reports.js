"use strict";
// compareReports on two reports of the largest size the library returns
// (153,599 UTF-16 units): 45 device classes of 8 devices and as many
// processes as fit, the second report the same machine one call later with
// every moving figure changed, 50 processes replaced by others and a few
// facts changed. Writes bench/results/compare_reports.md.
// Usage: node bench/compare_reports.js [RUNS]
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync } = require("node:child_process");

const { compareReports, changeText } = require("../viewer/src/compare.js");
const { data, copy, num, typicalMachine } = require("../tests/viewer/report_fixture.js");

const { REPORT_MAX_UNITS } = require("../viewer/src/shape.js");
const runs = Number(process.argv[2]) || 50;

function guid(i) {
  return "{4D36E9" + (0x60 + i).toString(16).toUpperCase() + "-E325-11CE-BFC1-08002BE10318}";
}
const SHARED_NAMES = ["svchost.exe", "chrome.exe", "conhost.exe", "msedge.exe", "dllhost.exe"];
function processEntry(i) {
  const name = i % 3 === 0 ? SHARED_NAMES[(i / 3) % SHARED_NAMES.length] : "p" + String(i).padStart(4, "0") + ".exe";
  return { name: name, cpu_usage: i % 5, mem: (10 + (i % 300) / 7).toFixed(2) + " MB", vmem: (5 + (i % 200) / 9).toFixed(2) + " MB" };
}

function largestMachine() {
  const m = typicalMachine();
  m.devices = [];
  for (let c = 0; c < 45; c++) {
    const list = [];
    for (let d = 0; d < 8; d++) list.push(d < 2 ? "Generic device " + c : "Device " + d + " of " + c);
    m.devices.push({ class: "Class" + c, desc: "Devices of class " + c, guid: guid(c), list: list });
  }
  m.process.process.info = [];
  // The printer's layout is JSON.stringify's with tabs, to within a few units per line.
  for (let i = 0; ; i++) {
    m.process.process.info.push(processEntry(i));
    m.process.process.count = i + 1;
    if (JSON.stringify(m, null, "\t").length > REPORT_MAX_UNITS) {
      m.process.process.info.pop();
      m.process.process.count = i;
      return m;
    }
  }
}

function oneCallLater(m) {
  const n = copy(m);
  n.coreDevice.cpu.freq = num("2.449817");
  n.coreDevice.mem.availPhys = "22.80 GB";
  n.coreDevice.disk.info[0].qwFreeBytes = "72.80 GB";
  n.process.totalCpuUsage = 11;
  n.process.process.info.forEach((p, i) => { p.mem = (11 + (i % 300) / 7).toFixed(2) + " MB"; p.cpu_usage = (i + 1) % 5; });
  for (let i = 0; i < 50; i++) n.process.process.info[100 + i * 20].name = "n" + String(i).padStart(4, "0") + ".exe";
  n.system.os.osVersion = "Windows 7 Service Pack 1 ";
  n.devices[10].list[5] = "A new device";
  n.net.networkCard.list[0].status = "unactive";
  return n;
}

// Another machine of the same size: no process name, class or device in common.
function otherMachine(m) {
  const n = copy(m);
  n.process.process.info.forEach((p, i) => { p.name = "q" + String(i).padStart(4, "0") + ".exe"; });
  n.devices.forEach((c, i) => { c.guid = c.guid.replace("4D36", "5E47"); c.list = c.list.map((d) => d.replace("e", "E")); });
  return n;
}

function median(xs) {
  const s = xs.slice().sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

function time(f) {
  const t0 = process.hrtime.bigint();
  const r = f();
  return { ms: Number(process.hrtime.bigint() - t0) / 1e6, r: r };
}

const oldPlain = largestMachine();
const newPlain = oneCallLater(oldPlain);
const units = [JSON.stringify(oldPlain, null, "\t").length, JSON.stringify(newPlain, null, "\t").length];
const oldReport = data(oldPlain), newReport = data(newPlain), otherReport = data(otherMachine(oldPlain));

const first = time(() => compareReports(oldReport, newReport));
const compareMs = [], withTextMs = [], otherMs = [];
let other;
for (let i = 0; i < runs; i++) {
  compareMs.push(time(() => compareReports(oldReport, newReport)).ms);
  const o = time(() => compareReports(oldReport, otherReport));
  otherMs.push(o.ms);
  other = o.r;
  withTextMs.push(time(() => {
    const r = compareReports(oldReport, newReport);
    return r.facts.concat(r.moving).map(changeText).length;
  }).ms);
}
const result = first.r;

let commit = "unknown";
try {
  commit = execFileSync("git", ["-C", path.join(__dirname, ".."), "rev-parse", "--short", "HEAD"]).toString().trim();
} catch (e) { /* not a checkout */ }
const f = (x) => x.toFixed(2);
const lines = [
  "# Comparing two reports of the largest size",
  "",
  "Measured " + new Date().toISOString().slice(0, 16).replace("T", " ") + " UTC on " + os.cpus().length + " cores, " +
    os.arch() + ", Node.js " + process.version + ", load average " + os.loadavg().map((x) => x.toFixed(2)).join(" ") +
    ", commit " + commit + ", by `node bench/compare_reports.js " + runs + "`.",
  "",
  "Two reports as the viewer's JSON reader gives them, each just under " + REPORT_MAX_UNITS + " UTF-16 units as printed",
  "(" + units.join(" and ") + "): " + oldPlain.process.process.info.length + " processes, " + oldPlain.devices.length +
    " device classes of 8 devices, the second one call later",
  "(every process's figures changed, 50 processes replaced by others of new names, three facts changed).",
  "The comparison finds " + result.facts.length + " changes in the first group and " + result.moving.length + " moving figures.",
  "Against another machine of the same size (no process name, device class or device in common) it finds " +
    other.facts.length + " and " + other.moving.length + ".",
  "",
  "| what | first run ms | median ms | slowest ms |",
  "|---|---|---|---|",
  "| `compareReports` | " + f(first.ms) + " | " + f(median(compareMs)) + " | " + f(Math.max.apply(null, compareMs)) + " |",
  "| `compareReports` and `changeText` of every change | | " + f(median(withTextMs)) + " | " + f(Math.max.apply(null, withTextMs)) + " |",
  "| `compareReports` against another machine | | " + f(median(otherMs)) + " | " + f(Math.max.apply(null, otherMs)) + " |",
  "",
  "The first run includes the engine's compiling of the code; the page compares once per pair it is given.",
  "The goal is under a second on these machines; reading the two files and rendering the view come on top.",
  "",
];
const out = path.join(__dirname, "results", "compare_reports.md");
fs.mkdirSync(path.dirname(out), { recursive: true });
fs.writeFileSync(out, lines.join("\n"));
process.stdout.write("wrote " + out + "\n" + lines.join("\n"));
