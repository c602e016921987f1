"use strict";
// The survey taken away: its table as CSV, and the whole set of reports as
// CSV tables keyed by report, which load unchanged into a database (each a
// header row of plain column names, one row per item, the report's number
// in the first column). Cells go through table_text.js, so a name that a
// spreadsheet would take for a formula gets the "'" before it there too.
//
// API
//   surveyTable(rows) -> the survey's rows with their header, as table_text takes them
//   groupedSurveyTable(groups, title) -> the table grouped as the page shows it:
//     each group's rows (survey_group.groupBy) behind the group's value ("(none)"
//     for an empty one), in a first column headed `title`
//   TABLES: [{ name, columns }] the tables of the set, in the order they are offered
//   newTableSet() -> { csv: { name: text }, rows: { name: count } } each table's
//     CSV so far (its header row) and how many rows it holds
//   addReport(set, key, row, report) adds one report (its row from
//     survey_summary, its tree as the reader gives it) under the number `key`;
//     the tables grow as CSV text, so the trees need not be kept

const { COLUMNS } = require("./survey_columns.js");
const { failuresOf } = require("./survey_summary.js");
const { tableAsCsv } = require("./table_text.js");
const { get, list, shown, isNum } = require("./report_values.js");

function surveyTable(rows) {
  return [COLUMNS.map((c) => c.title)].concat(rows.map((r) => COLUMNS.map((c) => c.text(r))));
}

function groupedSurveyTable(groups, title) {
  const rows = [];
  groups.forEach((g) => g.rows.forEach((r) => rows.push([g.value === "" ? "(none)" : g.value].concat(COLUMNS.map((c) => c.text(r))))));
  return [[title].concat(COLUMNS.map((c) => c.title))].concat(rows);
}

function text(v) {
  const t = shown(v);
  return t === undefined ? "" : t;
}
function figure(v) {
  return isNum(v) ? v : "";
}
function product() {
  let n = 1;
  for (const v of arguments) {
    if (!isNum(v) || !isFinite(v.value)) return "";
    n *= v.value;
  }
  return n;
}

const TABLES = [
  { name: "machines", columns: ["report", "file", "computer", "user", "redacted", "taken", "windows", "bits", "processor", "processors",
                                "memory_total", "memory_load", "failures", "log"],
    rows: (report, row) => [[row.path, row.computer, row.user, row.redacted ? 1 : 0, row.log ? row.log.taken : "", row.windows,
                             figure(get(report, "system", "os", "osBit")), row.cpu, figure(get(report, "coreDevice", "cpu", "num")),
                             row.memTotal, figure(get(report, "process", "phyMemUsage")), failuresOf(row).join("; "),
                             row.log ? row.log.how : row.logNote || ""]] },
  { name: "processes", columns: ["report", "name", "cpu_usage", "mem", "vmem"],
    rows: (report) => list(get(report, "process", "process", "info")).map((p) =>
      [text(get(p, "name")), figure(get(p, "cpu_usage")), text(get(p, "mem")), text(get(p, "vmem"))]) },
  // Bytes from the disk's clusters (the report's own counts), so the free share is exact.
  { name: "disks", columns: ["report", "name", "total", "free", "total_bytes", "free_bytes", "free_percent"],
    rows: (report) => list(get(report, "coreDevice", "disk", "info")).map((d) => {
      const unit = [get(d, "dwSectPerClust"), get(d, "dwBytesPerSect")];
      const total = product(get(d, "dwTotalCluster"), ...unit), free = product(get(d, "dwFreeCLusters"), ...unit);
      return [text(get(d, "name")), text(get(d, "qwTotalBytes")), text(get(d, "qwFreeBytes")), total, free,
              total > 0 && free !== "" ? Math.round(free / total * 10000) / 100 : ""];
    }) },
  { name: "network_adapters", columns: ["report", "name", "id", "type", "status", "address_count"],
    rows: (report) => list(get(report, "net", "networkCard", "list")).map((a) =>
      [text(get(a, "name")), figure(get(a, "ID")), text(get(a, "type")), text(get(a, "status")), list(get(a, "IP", "list")).length]) },
  { name: "addresses", columns: ["report", "adapter", "family", "addr"],
    rows: (report) => list(get(report, "net", "networkCard", "list")).reduce((all, a) =>
      all.concat(list(get(a, "IP", "list")).map((ip) => [text(get(a, "name")), text(get(ip, "family")), text(get(ip, "addr"))])), []) },
  { name: "display_adapters", columns: ["report", "name"],
    rows: (report) => list(get(report, "media", "displayCard", "info")).map((d) => [text(get(d, "name"))]) },
  { name: "audio_devices", columns: ["report", "direction", "name", "channels", "formats"],
    rows: (report) => ["playout", "recording"].reduce((all, dir) => all.concat(list(get(report, "media", "audio", dir, "list")).map((d) =>
      [dir, text(get(d, "name")), figure(get(d, "wChannels")), list(get(d, "dwFormats")).map(text).join("; ")])), []) },
  { name: "device_classes", columns: ["report", "class", "desc", "guid", "device_count"],
    rows: (report) => list(get(report, "devices")).map((c) =>
      [text(get(c, "class")), text(get(c, "desc")), text(get(c, "guid")), list(get(c, "list")).length]) },
  { name: "devices", columns: ["report", "class", "guid", "name"],
    rows: (report) => list(get(report, "devices")).reduce((all, c) =>
      all.concat(list(get(c, "list")).map((d) => [text(get(c, "class")), text(get(c, "guid")), text(d)])), []) }
];

function newTableSet() {
  const set = { csv: Object.create(null), rows: Object.create(null) };
  TABLES.forEach((t) => { set.csv[t.name] = tableAsCsv([t.columns]); set.rows[t.name] = 0; });
  return set;
}

function addReport(set, key, row, report) {
  TABLES.forEach((t) => {
    const rows = t.rows(report, row).map((cells) => [key].concat(cells));
    set.csv[t.name] += tableAsCsv(rows);
    set.rows[t.name] += rows.length;
  });
}

module.exports = { surveyTable, groupedSurveyTable, TABLES, newTableSet, addReport };
