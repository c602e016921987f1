"use strict";
// The process table's order without the page: the entries of a report's
// processes, their order for a sort, the next sort after a click on a column,
// and the rows the table's copy and CSV take.
//
// API
//   processEntries(info) -> [{ p, order, name, cpu, mem, vmem }]: each process of
//     "process"/"process"/"info" with its place (from 0) and the figures it is
//     ordered by (NaN where the report has none)
//   ordered(entries, sort, keep) -> the entries in the order of sort = { key,
//     descending } (key "order", "name", "cpu", "mem" or "vmem"); names ignoring
//     case and accents, figures without one first; equal entries by their place.
//     keep(entry) (optional) says which entries stay.
//   nextSort(sort, key) -> the sort after a click on the column `key`: the same
//     column turns round; a name sorts A to Z first, a figure heaviest first
//   FIRST_SORT: the report's own order
//   PROCESS_COLUMNS: [key, heading, numeric, title] of each column
//   copiedRows(entries, noCpu) -> the rows (header first) the table's copy and
//     CSV take: what the table shows, "could not be measured" for a cpu_usage of
//     0 when the log says the CPU usage was not measured

const { get, shown, isNum } = require("./report_values.js");
const { bytesOfText, numberOf } = require("./shape.js");

const FIRST_SORT = Object.freeze({ key: "order", descending: false });
const NOT_MEASURED = "could not be measured";
const PROCESS_COLUMNS = [
  ["order", "#", true, "the place in the report"],
  ["name", "Name", false, "the process's file name"],
  ["cpu", "cpu_usage (%)", true, "share of the whole machine's CPU time over one second, in percent"],
  ["mem", "mem (working set)", true, "the working set: physical memory in use by the process"],
  ["vmem", "vmem (committed)", true, "the committed private memory of the process"]
];
const nameOrder = new Intl.Collator(undefined, { sensitivity: "base" }).compare;

function processEntries(info) {
  return info.map((p, i) => ({ p: p, order: i, name: shown(get(p, "name")) || "", cpu: numberOf(get(p, "cpu_usage")),
                                mem: bytesOfText(get(p, "mem")), vmem: bytesOfText(get(p, "vmem")) }));
}

function compareBy(key) {
  if (key === "name") return (a, b) => nameOrder(a.name, b.name) || a.order - b.order;
  return (a, b) => {
    const x = isNaN(a[key]) ? -Infinity : a[key], y = isNaN(b[key]) ? -Infinity : b[key];
    return x === y ? a.order - b.order : x < y ? -1 : 1;
  };
}

function ordered(entries, sort, keep) {
  const sorted = entries.slice().sort(compareBy(sort.key));
  if (sort.descending) sorted.reverse();
  return keep ? sorted.filter(keep) : sorted;
}

function nextSort(sort, key) {
  if (sort.key === key) return { key: key, descending: !sort.descending };
  return { key: key, descending: key === "cpu" || key === "mem" || key === "vmem" };
}

// Whether this process's cpu_usage is one the log says could not be measured.
function cpuNotMeasured(p, noCpu) {
  const cpu = get(p, "cpu_usage");
  return noCpu && isNum(cpu) && cpu.value === 0;
}

function copiedRows(entries, noCpu) {
  return [PROCESS_COLUMNS.map((col) => col[1])].concat(entries.map((e) => [String(e.order + 1), get(e.p, "name"),
    cpuNotMeasured(e.p, noCpu) ? NOT_MEASURED : get(e.p, "cpu_usage"), get(e.p, "mem"), get(e.p, "vmem")]));
}

module.exports = { processEntries, ordered, nextSort, FIRST_SORT, PROCESS_COLUMNS, copiedRows, cpuNotMeasured, NOT_MEASURED };
