"use strict";
// Grouping the rows of a survey: the reports of one machine together, newest
// first, and the rows counted by the value of a column.
//
// API
//   machineKey(row)      what makes two reports one machine's: the same computer
//                        name (compared without regard to case, as Windows
//                        compares names), or for a redacted or nameless report
//                        the same placeholder in the same folder
//   newestFirst(a, b)    the order within a machine: by the log's time stamp
//                        (the machine's local time), reports without one after,
//                        by the file's time
//   machineGroups(rows) -> [{ key, rows }] in the order the groups' first rows
//                        come in `rows`, each group's rows newest first
//   GROUP_BY: [{ key, title }] the columns the table can be grouped by; and
//                        "class:NAME" groups by that device class, present or absent
//   groupBy(rows, by) -> [{ value, rows, machines }] the most rows first; a row
//                        with two display adapters counts under each

const { column } = require("./survey_columns.js");

function machineKey(row) {
  const name = row.computer.trim();
  if (name === "" || row.redacted) return "placeholder\u0000" + name + "\u0000" + row.folder;
  return "name\u0000" + name.toUpperCase();
}

function newestFirst(a, b) {
  const ta = a.log ? a.log.taken : "", tb = b.log ? b.log.taken : "";
  if (ta !== tb) return ta === "" ? 1 : tb === "" ? -1 : ta < tb ? 1 : -1;
  return (b.fileTime || 0) - (a.fileTime || 0);
}

function machineGroups(rows) {
  const groups = new Map();
  rows.forEach((r) => {
    const key = machineKey(r);
    if (!groups.has(key)) groups.set(key, { key: key, rows: [] });
    groups.get(key).rows.push(r);
  });
  const out = Array.from(groups.values());
  out.forEach((g) => g.rows.sort(newestFirst));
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

module.exports = { machineKey, newestFirst, machineGroups, GROUP_BY, groupBy };
