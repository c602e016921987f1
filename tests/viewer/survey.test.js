"use strict";
// The survey of many reports: one report to one row, logs paired with their
// reports, one machine's reports grouped, the filter and the tables.
const test = require("node:test");
const assert = require("node:assert/strict");
const { typicalMachine, copy, reportText } = require("./report_fixture.js");
const surveySet = require("../../viewer/src/survey_set.js");
const { REPORT_MAX_UNITS } = require("../../viewer/src/shape.js");
const { failuresOf } = require("../../viewer/src/survey_summary.js");
const { machineGroups, groupBy, takenTime } = require("../../viewer/src/survey_group.js");
const { column } = require("../../viewer/src/survey_columns.js");
const { newViewState, gridLines, lineOffsets, windowOf } = require("../../viewer/src/survey_grid.js");
const { filterRows, sortRows } = require("../../viewer/src/survey_filter.js");
const { surveyTable, groupedSurveyTable, newTableSet, addReport } = require("../../viewer/src/survey_tables.js");
const { readReport } = require("../../viewer/src/read.js");
const { tableAsCsv } = require("../../viewer/src/table_text.js");

const utf8 = (t) => new TextEncoder().encode(t);
const utf16 = (t, bom) => {
  const out = new Uint8Array((bom ? 2 : 0) + t.length * 2 + 2);
  if (bom) { out[0] = 0xFF; out[1] = 0xFE; }
  for (let i = 0; i < t.length; i++) { out[(bom ? 2 : 0) + 2 * i] = t.charCodeAt(i) & 255; out[(bom ? 3 : 1) + 2 * i] = t.charCodeAt(i) >> 8; }
  return out;   // ends in the NUL a host saves
};
function machine(change) {
  const m = copy(typicalMachine());
  if (change) change(m);
  return m;
}
function block(stamp, lines) {
  return [stamp, " Begin detect_query", "Create all cJson Objects cost : 0 ms"].concat(lines || [
    "GetMediaDeviceInfo cost : 5 ms", "GetProcessInfo cost : 1000 ms", "GetCoreDeviceInfo cost : 3 ms", "GetOSSystemInfo cost : 0 ms",
    "GetNetInfo cost : 9 ms", "GetAllDeviceInfo cost : 0 ms"], ["Finish getting devices info!", "Return, all cost : 1020 ms", ""]).join("\r\n");
}
// A survey of files { path: bytes or text }, finished; `times` the files' modified times where given.
function surveyOf(files, times) {
  const s = surveySet.newSurvey();
  Object.keys(files).forEach((path, i) => {
    const f = files[path], bytes = typeof f === "string" ? utf8(f) : f;
    surveySet.addFile(s, { path: path, time: (times && times[path]) || 1000 + i, ref: path }, bytes);
  });
  surveySet.finish(s);
  return s;
}
const row = (s, path) => s.rows.filter((r) => r.path === path)[0];

// A page as --html writes it (the shape the page reader holds it to).
function htmlPage(text) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Vantrel report</title>\n</head>\n<body>\n" +
    "<script type=\"application/json\" id=\"vantrel-report\">" + text.replace(/[<>&]/g, (c) => "\\u00" + c.charCodeAt(0).toString(16)) + "</script>\n" +
    "<script type=\"text/plain\" id=\"vantrel-log\" data-encoding=\"json\">" + JSON.stringify(block("2026/12/22  15: 8:13")).replace(/[<>&]/g, (c) => "\\u00" + c.charCodeAt(0).toString(16)) +
    "</script>\n<script>\nvar viewer = 1;\n</script>\n</body>\n</html>\n";
}

test("one report to one row, in every form the page reads", () => {
  const text = reportText(machine());
  const page = htmlPage(text);
  const s = surveyOf({ "a/utf8.json": text, "a/utf16.json": utf16(text, true), "a/utf16-plain.json": utf16(text, false), "b/sent.html": page });
  assert.strictEqual(s.rows.length, 4, JSON.stringify(s.others));
  s.rows.forEach((r) => {
    assert.deepStrictEqual([r.computer, r.user, r.windows, r.bits, r.cpu, r.cpus, r.memTotal, r.memLoad], ["TESTBOX", "tester", "Windows 7 Service Pack 1", "32", "AMD EPYC", "4", "23.54 GB", "37"]);
    assert.deepStrictEqual(r.disk, { name: "C:\\", free: "72.88 GB", size: "251.97 GB", freeShare: 72.88 / 251.97 });
    assert.deepStrictEqual([r.display, r.playout, r.recording, r.netUp, r.netAddresses, r.processCount], [["Wine Adapter"], 1, 2, 1, 2, 4]);
    assert.deepStrictEqual([r.topCpu, r.topMem], [{ name: "explorer.exe", cpu: "3" }, { name: "explorer.exe", mem: "40.00 MB" }]);
    assert.deepStrictEqual(r.classes, ["Display", "Mouse"]);
  });
  const sent = row(s, "b/sent.html");
  assert.strictEqual(sent.log.taken, "2026-12-22 15:08:13");
  assert.strictEqual(sent.log.how, "the page's own log element");
  // The same report in three files: said on the later ones.
  assert.match(failuresOf(row(s, "a/utf16.json")).join("|"), /The same report as a\/utf8\.json/);
  assert.doesNotMatch(failuresOf(row(s, "a/utf8.json")).join("|"), /same report/);
});

test("files that are not reports are listed with their reason and cost only their row", () => {
  const text = reportText(machine());
  const cases = [
    ["cut.json", text.slice(0, 900), /cut short/],
    ["notjson.json", "{ this is not json", /not a JSON document/],
    ["list.json", "[1, 2]", /not an object/],
    ["other.json", "{\"name\": \"x\"}", /none of the sections/],
    ["deep.json", "[".repeat(100000), /nests too deep/],
    ["empty.txt", "", /empty/],
    ["notes.txt", "meeting notes, nothing else", /Neither a report/],
    ["viewer.html", "<!DOCTYPE html><html><script type=\"application/json\" id=\"vantrel-report\"></script></html>", /its report cannot be taken/],
    // Read as the page reads one chosen page: --html writes UTF-8 only.
    ["utf16.html", utf16(htmlPage(text), true), /its report cannot be taken/],
    ["latin.html", Uint8Array.from(Array.from(htmlPage(text.replace("TESTBOX", "TESTBOX\u00e9"))).map((c) => c.charCodeAt(0) & 255)), /its report cannot be taken/],
  ];
  const files = { "good.json": text };
  cases.forEach((c) => { files[c[0]] = c[1]; });
  const s = surveyOf(files);
  assert.deepStrictEqual(s.rows.map((r) => r.path), ["good.json"]);
  cases.forEach((c) => {
    const o = s.others.filter((x) => x.path === c[0])[0];
    assert.ok(o, c[0]);
    assert.match(o.reason, c[2], c[0]);
  });
  ["utf16.html", "latin.html"].forEach((p) => assert.match(s.others.filter((x) => x.path === p)[0].notes.join("|"), /The page is not UTF-8 text/, p));
  // A crafted report far longer than any: its row, its names to filter by bounded and the bound said.
  const crafted = machine((m) => {
    m.process.process.info = Array.from({ length: 50000 }, (_, i) => ({ name: "crafted-" + i + ".exe", cpu_usage: i % 90, mem: "1.00 MB", vmem: "1.00 MB" }));
    m.process.process.count = 50000;
  });
  const many = surveyOf({ "crafted.json": reportText(crafted) }).rows[0];
  assert.deepStrictEqual([many.processCount, many.names.length, many.topCpu.cpu], [50000, 40000, "89"]);
  assert.match(failuresOf(many).join("|"), /the filter searches the first 40000/);
  // A report of legal length with 12,000 device names: every one searched, the last too.
  const devices = machine((m) => { m.devices = [{ "class": "USB", desc: "USB", guid: "{36fc9e60-c465-11cf-8056-444553540000}",
    list: Array.from({ length: 12000 }, (_, i) => "d" + i) }]; });
  const compact = reportText(devices).replace(/\n\t*/g, "");
  assert.ok(compact.length <= REPORT_MAX_UNITS, compact.length);
  const legal = surveyOf({ "devices.json": compact }).rows[0];
  assert.deepStrictEqual(filterRows([legal], "d11999").map((f) => f.where), [[["device of USB", "d11999"]]]);
  assert.doesNotMatch(failuresOf(legal).join("|"), /More names/);
  // Heaviest by memory sorts by the figure, not by the name.
  const heavy = (name, mem) => machine((m) => { m.system.name.computerName = name; m.process.process.info = [{ name: name + ".exe", cpu_usage: 1, mem: mem, vmem: mem }]; m.process.process.count = 1; });
  const byMem = surveyOf({ "a.json": reportText(heavy("A", "900.00 MB")), "b.json": reportText(heavy("B", "2.00 GB")), "c.json": reportText(heavy("C", "5.00 KB")) });
  assert.deepStrictEqual(sortRows(byMem.rows, "topMem", true).map((r) => r.computer), ["B", "A", "C"]);
  assert.match(failuresOf(many).join("|"), /more than any report Vantrel\.dll returns/);
  const big = surveySet.newSurvey();
  assert.strictEqual(surveySet.addFile(big, { path: "huge.json", size: 17 * 1024 * 1024 }, null), "other");
  assert.match(big.others[0].reason, /17825792 bytes long.*refused before it was read/);
});

test("redacted, shortened and failed reports: their placeholders and failures", () => {
  const redacted = machine((m) => { m.system.name.computerName = "[computer]"; m.system.name.userName = "[user]"; });
  const shortened = machine((m) => { delete m.net; });
  const failed = machine((m) => { delete m.media; m.process.totalCpuUsage = -1; });
  const s = surveyOf({
    "one/report.json": reportText(redacted), "two/report.json": reportText(redacted),
    "short/report.json": reportText(shortened),
    "short/device_log_debug.txt": block("2026/12/22   9: 0: 0", ["GetMediaDeviceInfo cost : 5 ms", "[WARNING] report too long, \"net\" left out"]),
    "failed/report.json": reportText(failed),
    "failed/device_log_debug.txt": block("2026/12/22   9: 0: 1", ["[ERROR] GetDisplayMemory fail", "[ERROR] GetMediaDeviceInfo fail, cost : 5 ms", "GetProcessInfo cost : 3 ms"]),
  });
  assert.ok(row(s, "one/report.json").redacted);
  // One placeholder in two folders: two machines.
  assert.strictEqual(machineGroups(s.rows.filter((r) => r.redacted)).length, 2);
  assert.deepStrictEqual(failuresOf(row(s, "short/report.json")), ["\u201cnet\u201d absent: The report was too long and lost this section."]);
  assert.deepStrictEqual(failuresOf(row(s, "failed/report.json")),
    ["\u201cmedia\u201d absent: The log says the stage failed.", "CPU usage could not be measured"]);
  assert.strictEqual(row(s, "failed/report.json").log.taken, "2026-12-22 09:00:01");
});

test("logs beside reports: paired by a rule said in the row, never against the report", () => {
  const text = reportText(machine()), other = reportText(machine((m) => { m.system.name.computerName = "OTHER"; }));
  const three = [block("2026/12/22   9: 0: 1"), block("2026/12/22   9: 0: 2"), block("2026/12/22   9: 0: 3")].join("\r\n");
  const cases = [
    { name: "the one report of a folder: the last call",
      files: { "r.json": text, "device_log_debug.txt": three }, want: { "r.json": "2026-12-22 09:00:03" } },
    { name: "--save-each: report-K by its number, counted back from the last call; the printed report is the last",
      files: { "report-1.json": text, "report-2.json": other, "out.json": other,
               "device_log_debug.txt": block("2026/12/21   8: 0: 0") + "\r\n" + [block("2026/12/22   9: 0: 1"), block("2026/12/22   9: 0: 2")].join("\r\n") },
      want: { "report-1.json": "2026-12-22 09:00:01", "report-2.json": "2026-12-22 09:00:02", "out.json": "2026-12-22 09:00:02" } },
    { name: "beside numbered reports, another text is not the last call's",
      files: { "report-1.json": text, "out.json": other, "device_log_debug.txt": three },
      want: { "report-1.json": "2026-12-22 09:00:03", "out.json": /only the same text as the last of them/ } },
    { name: "two reports and one log: which is whose cannot be told",
      files: { "a.json": text, "b.json": other, "device_log_debug.txt": three },
      want: { "a.json": /cannot be told/, "b.json": /cannot be told/ } },
    { name: "two logs in one folder",
      files: { "a.json": text, "device_log_debug.txt": three, "old_log.txt": three }, want: { "a.json": /holds 2 logs/ } },
    { name: "more numbered reports than calls",
      files: { "report-4.json": text, "device_log_debug.txt": three }, want: { "report-4.json": /holds 3 calls, fewer/ } },
    { name: "a block that says a stage failed whose section the report holds",
      files: { "r.json": text, "device_log_debug.txt": block("2026/12/22   9: 0: 1", ["[ERROR]GetNetInfo fail, cost : 3 ms"]) },
      want: { "r.json": /does not fit this report \(it says \u201cnet\u201d failed/ } },
    { name: "a block that says a stage succeeded whose section the report lacks",
      files: { "r.json": reportText(machine((m) => { delete m.devices; })), "device_log_debug.txt": three },
      want: { "r.json": /it says \u201cdevices\u201d was collected, the report lacks it/ } },
    { name: "a later call in the folder ends the log: the numbered reports and their printed copy are not counted back from it",
      files: { "report-1.json": text, "report-2.json": other, "out.json": other, "device_log_debug.txt": three },
      times: { "report-1.json": 1000, "report-2.json": 2000, "out.json": 2000, "device_log_debug.txt": 2000 + 4 * 60 * 1000 },
      want: { "report-1.json": /written 240 s after report-2\.json, so a later call/, "report-2.json": /written 240 s after report-2\.json/,
              "out.json": /written 240 s after report-2\.json/ }, unused: ["device_log_debug.txt"] },
    { name: "a later call in the folder ends the log of its one report",
      files: { "r.json": text, "device_log_debug.txt": three }, times: { "r.json": 5000, "device_log_debug.txt": 5000 + 61 * 1000 },
      want: { "r.json": /written 61 s after r\.json/ }, unused: ["device_log_debug.txt"] },
    { name: "a report written within a minute of its log (or rewritten after it) is paired",
      files: { "r.json": text, "device_log_debug.txt": three }, times: { "r.json": 5000, "device_log_debug.txt": 5000 + 59 * 1000 },
      want: { "r.json": "2026-12-22 09:00:03" } },
    // --save-each . --repeat 2 > report.json, then a plain > report.json a second later: the log's
    // last call is the plain run's, and the numbered reports are the two calls before it.
    { name: "a later plain call after a --save-each run: the run is found among the calls, the printed report is not its",
      files: { "report-1.json": text, "report-2.json": other, "report.json": reportText(machine((m) => { m.system.name.computerName = "THIRD"; })),
               "device_log_debug.txt": [block("2026/12/22   9: 0: 0"), block("2026/12/22   9: 0: 1"), block("2026/12/22   9: 0: 3")].join("\r\n") },
      times: { "report-1.json": 100000 - 3000 + 5, "report-2.json": 100000 - 2000 + 5, "report.json": 100000 + 5, "device_log_debug.txt": 100000 },
      want: { "report-1.json": "2026-12-22 09:00:00", "report-2.json": "2026-12-22 09:00:01", "report.json": /only the same text as the last of them/ } },
    // Two --save-each runs 20 s apart, --repeat 3 and then --repeat 2: report-3.json is the first run's.
    { name: "numbered reports of two runs: no run of three calls fits their times, none is paired",
      files: { "report-1.json": text, "report-2.json": text, "report-3.json": other,
               "device_log_debug.txt": ["9: 0: 0", "9: 0: 1", "9: 0: 2", "9: 0:23", "9: 0:24"].map((t) => block("2026/12/22   " + t)).join("\r\n") },
      times: { "report-1.json": 200000 - 1000, "report-2.json": 200000 + 5, "report-3.json": 200000 - 22000 + 5, "device_log_debug.txt": 200000 },
      want: { "report-1.json": /written 22 s after report-3\.json, so a later call .* no run of 3 calls in it fits the files' times/,
              "report-2.json": /no run of 3 calls/, "report-3.json": /no run of 3 calls/ }, unused: ["device_log_debug.txt"] },
    { name: "no log beside it; a log in a folder without reports",
      files: { "a/r.json": text, "b/device_log_debug.txt": three }, want: { "a/r.json": /No log beside/ }, unused: ["b/device_log_debug.txt"] },
  ];
  cases.forEach((c) => {
    const s = surveyOf(c.files, c.times);
    Object.keys(c.want).forEach((path) => {
      const r = row(s, path), w = c.want[path];
      if (typeof w === "string") {
        assert.ok(r.log, c.name + ": " + path + " " + r.logNote);
        assert.strictEqual(r.log.taken, w, c.name + ": " + path);
        assert.ok(r.log.how.length > 10, c.name);
      } else {
        assert.strictEqual(r.log, null, c.name + ": " + path);
        assert.match(r.logNote, w, c.name + ": " + path);
      }
    });
    assert.deepStrictEqual(s.others.map((o) => o.path).filter((p) => /log/.test(p)), c.unused || s.others.map((o) => o.path).filter((p) => /log/.test(p)), c.name);
  });
});

test("one machine's reports grouped newest first; group-by counts", () => {
  const named = (name, change) => reportText(machine((m) => { m.system.name.computerName = name; if (change) change(m); }));
  const s = surveyOf({
    "w1/r.json": named("PC-01"), "w1/device_log_debug.txt": block("2026/12/01   9: 0: 0"),
    "w3/r.json": named("pc-01"), "w3/device_log_debug.txt": block("2026/12/15   9: 0: 0"),
    "w2/r.json": named("PC-01"), "w2/device_log_debug.txt": block("2026/12/08  10: 0: 0"),
    "x/r.json": named("PC-02", (m) => { m.system.os.osVersion = "Windows XP"; m.media.displayCard.info.push({ name: "Second GPU" }); m.devices.pop(); }),
    "y/r.json": named("PC-03", (m) => { m.media.displayCard.info = [{ name: "Second GPU" }]; }),
  });
  const groups = machineGroups(s.rows);
  assert.strictEqual(groups.length, 3);
  assert.deepStrictEqual(groups[0].rows.map((r) => r.path), ["w3/r.json", "w2/r.json", "w1/r.json"]);
  // A report without a log, written two days after the machine's last logged one, is its newest:
  // by the file's time, on the machine's clock (an hour ahead of UTC, as its logs and files show).
  const at = (day, hour) => Date.UTC(2026, 11, day, hour, 0, 1);
  const later = surveyOf({
    "a/r.json": named("PC-09"), "a/device_log_debug.txt": block("2026/12/01   9: 0: 0"),
    "b/r.json": named("PC-09"),
    "c/r.json": named("PC-09"), "c/device_log_debug.txt": block("2026/12/02   9: 0: 0"),
    "d/r.json": named("PC-09"),
  }, { "a/r.json": at(1, 8), "a/device_log_debug.txt": at(1, 8), "b/r.json": at(4, 8), "c/r.json": at(2, 8), "c/device_log_debug.txt": at(2, 8),
       "d/r.json": at(1, 7) });
  assert.deepStrictEqual(machineGroups(later.rows)[0].rows.map((r) => r.path), ["b/r.json", "c/r.json", "a/r.json", "d/r.json"]);
  assert.deepStrictEqual([takenTime(row(later, "b/r.json"), 3600000), takenTime(row(later, "a/r.json"))],
                         [{ ms: at(4, 9), from: "file" }, { ms: Date.UTC(2026, 11, 1, 9, 0, 0), from: "log" }]);
  assert.match(column("taken").text(row(later, "b/r.json")), /^2026-12-0[34] \d\d:00:01 \(the file's time\)$/);
  assert.strictEqual(column("taken").text(row(later, "a/r.json")), "2026-12-01 09:00:00");
  const byWindows = groupBy(s.rows, "windows").map((g) => [g.value, g.rows.length, g.machines]);
  assert.deepStrictEqual(byWindows, [["Windows 7 Service Pack 1", 4, 2], ["Windows XP", 1, 1]]);
  // A machine with two display adapters counts under each.
  assert.deepStrictEqual(groupBy(s.rows, "display").map((g) => [g.value, g.rows.length]), [["Wine Adapter", 4], ["Second GPU", 2]]);
  assert.deepStrictEqual(groupBy(s.rows, "class:Mouse").map((g) => [g.value, g.machines]), [["present", 2], ["absent", 1]]);
  // The table taken away grouped as shown: each group's rows behind its value.
  const taken = groupedSurveyTable(groupBy(s.rows, "display"), "Group: Display adapter");
  assert.deepStrictEqual(taken[0].slice(0, 3), ["Group: Display adapter", "File", "Computer"]);
  assert.deepStrictEqual(taken.slice(1).map((r) => r[0] + " " + r[1]), ["Wine Adapter w1/r.json", "Wine Adapter w3/r.json", "Wine Adapter w2/r.json",
    "Wine Adapter x/r.json", "Second GPU x/r.json", "Second GPU y/r.json"]);
});

test("the filter keeps the machines holding a name and says where it matched; sort by any column", () => {
  const s = surveyOf({
    "a.json": reportText(machine((m) => { m.process.process.info[0].name = "\u4f1a\u8a08\u30bd\u30d5\u30c8.exe"; })),
    "b.json": reportText(machine((m) => { m.system.name.computerName = "B"; m.devices[1].list.push("Pen, \"tablet\"\nmodel 2"); m.coreDevice.mem.totalPhys = "4.00 GB"; })),
    "c.json": reportText(machine((m) => { m.system.name.computerName = "C"; delete m.coreDevice; })),
  });
  const cases = [
    ["\u4f1a\u8a08", [["a.json", [["process", "\u4f1a\u8a08\u30bd\u30d5\u30c8.exe"]]]]],
    ["TABLET", [["b.json", [["device of Mouse", "Pen, \"tablet\"\nmodel 2"]]]]],
    ["mice and", ["a.json", "b.json", "c.json"].map((p) => [p, [["device class", "Mice and other pointing devices"]]])],
    ["nowhere at all", []],
  ];
  cases.forEach((c) => {
    assert.deepStrictEqual(filterRows(s.rows, c[0]).map((f) => [f.row.path, f.where]), c[1], c[0]);
  });
  assert.strictEqual(filterRows(s.rows, "  ").length, 3);
  // Figures by value, a missing figure last either way.
  assert.deepStrictEqual(sortRows(s.rows, "memory", false).map((r) => r.path), ["b.json", "a.json", "c.json"]);
  assert.deepStrictEqual(sortRows(s.rows, "memory", true).map((r) => r.path), ["a.json", "b.json", "c.json"]);
  assert.deepStrictEqual(sortRows(s.rows, "computer", true).map((r) => r.computer), ["TESTBOX", "C", "B"]);
});

// A minimal RFC 4180 reader, to read back what the CSV holds.
function readCsv(text) {
  const rows = [];
  let row = [], field = "", quoted = false, i = 0;
  for (; i < text.length; i++) {
    const ch = text[i];
    if (quoted) {
      if (ch === "\"" && text[i + 1] === "\"") { field += "\""; i++; } else if (ch === "\"") quoted = false; else field += ch;
    } else if (ch === "\"") quoted = true;
    else if (ch === ",") { row.push(field); field = ""; }
    else if (ch === "\r" && text[i + 1] === "\n") { row.push(field); rows.push(row); row = []; field = ""; i++; }
    else field += ch;
  }
  return rows;
}

test("the survey table and the tables keyed by report keep every name, with the formula guard", () => {
  const odd = "Pen, \"tablet\"\r\nmodel \u30da\u30f3";
  const m = machine((x) => { x.process.process.info[1].name = "=HYPERLINK(\"http://203.0.113.9\")"; x.devices[1].list.push(odd); x.process.process.info[2].cpu_usage = -1; });
  const text = reportText(m);
  const s = surveyOf({ "dir, with comma/r.json": text });
  const survey = readCsv(tableAsCsv(surveyTable(s.rows)));
  assert.strictEqual(survey.length, 2);
  assert.strictEqual(survey[1][0], "dir, with comma/r.json");
  const set = newTableSet();
  addReport(set, 7, s.rows[0], readReport(text).report);
  const processes = readCsv(set.csv.processes), devices = readCsv(set.csv.devices), disks = readCsv(set.csv.disks);
  assert.deepStrictEqual(processes[0], ["report", "name", "cpu_usage", "mem", "vmem"]);
  assert.deepStrictEqual(processes[2], ["7", "'=HYPERLINK(\"http://203.0.113.9\")", "1", "6.10 MB", "2.00 MB"]);
  assert.strictEqual(processes[3][2], "-1");   // a figure is never guarded
  assert.deepStrictEqual(devices[devices.length - 1], ["7", "Mouse", "{4D36E96F-E325-11CE-BFC1-08002BE10318}", odd]);
  assert.deepStrictEqual(disks[1], ["7", "C:\\", "251.97 GB", "72.88 GB", String(66053021 * 8 * 512), String(19104286 * 8 * 512), "28.92"]);
  assert.deepStrictEqual([set.rows.processes, set.rows.devices, set.rows.machines], [4, 4, 1]);
});

test("the grid's lines: order, machines together, groups, heights; the window of lines in view", () => {
  const named = (name, os) => reportText(machine((m) => { m.system.name.computerName = name; if (os) m.system.os.osVersion = os; }));
  const s = surveyOf({ "a.json": named("PC-B"), "b.json": named("PC-A", "Windows XP"), "c.json": named("PC-B"), "d.json": named("PC-C") });
  const view = newViewState();
  const paths = (g) => g.lines.map((l) => (l.kind === "row" ? l.row.path + ":" + l.height : "group " + l.group.value));
  // In the order read, one machine's reports after its first (the newer file first), each naming its machine's reports: two lines.
  assert.deepStrictEqual(paths(gridLines(s.rows, view)), ["c.json:2", "a.json:2", "b.json:1", "d.json:1"]);
  view.machines = false;
  view.sort = { key: "computer", descending: true };
  assert.deepStrictEqual(paths(gridLines(s.rows, view)), ["d.json:1", "a.json:1", "c.json:1", "b.json:1"]);
  view.groupBy = "windows";
  const grouped = gridLines(s.rows, view);
  assert.deepStrictEqual(paths(grouped), ["group Windows 7 Service Pack 1", "d.json:1", "a.json:1", "c.json:1", "group Windows XP", "b.json:1"]);
  assert.deepStrictEqual([grouped.groups.length, grouped.machines], [2, 3]);
  view.query = "pc-b";
  assert.deepStrictEqual(paths(gridLines(s.rows, view)), ["group Windows 7 Service Pack 1", "a.json:1", "c.json:1"]);
  // Offsets from the heights; the window holds the lines meeting the view and its margin, and no more.
  const lines = [1, 2, 1, 1, 2, 1].map((h) => ({ height: h }));
  const offsets = lineOffsets(lines, 16, 7);
  assert.deepStrictEqual(offsets, [0, 23, 62, 85, 108, 147, 170]);
  const cases = [
    // [top, height, margin, window]
    [0, 50, 0, { first: 0, last: 2 }], [23, 39, 0, { first: 1, last: 2 }], [100, 10, 0, { first: 3, last: 5 }],
    [100, 10, 30, { first: 2, last: 5 }], [0, 10000, 0, { first: 0, last: 6 }], [500, 50, 0, { first: 6, last: 6 }],
  ];
  cases.forEach(([top, height, margin, want]) => assert.deepStrictEqual(windowOf(offsets, top, height, margin), want, JSON.stringify([top, height, margin])));
  assert.deepStrictEqual(windowOf([0], 0, 100, 10), { first: 0, last: 0 });
  // A fleet's size: the window is a screen's worth of 10,000 lines.
  const many = lineOffsets(Array.from({ length: 10000 }, () => ({ height: 1 })), 16, 7);
  assert.deepStrictEqual(windowOf(many, 23 * 5000, 900, 0), { first: 5000, last: 5040 });
});
