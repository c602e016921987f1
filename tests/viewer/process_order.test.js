"use strict";
// The process table's order and copied rows, without the page.
const test = require("node:test");
const assert = require("node:assert/strict");

const order = require("../../viewer/src/process_order.js");
const { data } = require("./report_fixture.js");

const INFO = data([
  { name: "b.exe", cpu_usage: 2.5, mem: "10.00 MB", vmem: "1.00 MB" },
  { name: "\u00c4.exe", cpu_usage: 0, mem: "2.00 GB", vmem: "3.00 MB" },
  { name: "a.exe", cpu_usage: 2.5, mem: "900.00 KB", vmem: "not a size" },
  { name: "c.exe", cpu_usage: 0, mem: "1.00 MB", vmem: "2.00 MB" },
]);
const names = (entries) => entries.map((e) => e.name);

test("each column sorts its way, equal entries by their place, a second click turns it round", () => {
  const entries = order.processEntries(INFO);
  const cases = [
    // [clicks from the first order, names in order]
    [[], ["b.exe", "\u00c4.exe", "a.exe", "c.exe"]],
    [["name"], ["\u00c4.exe", "a.exe", "b.exe", "c.exe"]],          // case and accents aside, then by place
    [["name", "name"], ["c.exe", "b.exe", "a.exe", "\u00c4.exe"]],
    [["cpu"], ["a.exe", "b.exe", "c.exe", "\u00c4.exe"]],           // heaviest first; ties turned round with the order
    [["mem"], ["\u00c4.exe", "b.exe", "c.exe", "a.exe"]],           // by bytes, not by text
    [["vmem"], ["\u00c4.exe", "c.exe", "b.exe", "a.exe"]],          // no figure: last
    [["mem", "cpu", "cpu"], ["\u00c4.exe", "c.exe", "b.exe", "a.exe"]],
  ];
  for (const [clicks, expected] of cases) {
    const sort = clicks.reduce(order.nextSort, order.FIRST_SORT);
    assert.deepEqual(names(order.ordered(entries, sort)), expected, clicks.join(","));
  }
  // A filter keeps its entries in the order of the sort.
  const keep = new Set([0, 2]);
  assert.deepEqual(names(order.ordered(entries, order.nextSort(order.FIRST_SORT, "name"), (e) => keep.has(e.order))), ["a.exe", "b.exe"]);
  assert.deepEqual(names(order.ordered(entries, order.nextSort(order.FIRST_SORT, "cpu"), (e) => keep.has(e.order))), ["a.exe", "b.exe"]);
});

test("the copied rows are what the table shows: a CPU usage that could not be measured says so", () => {
  const entries = order.processEntries(INFO);
  const measured = order.copiedRows(entries, false);
  assert.deepEqual(measured[0], ["#", "Name", "cpu_usage (%)", "mem (working set)", "vmem (committed)"]);
  assert.deepEqual(measured.slice(1).map((r) => [r[0], r[1], r[2].raw]), [["1", "b.exe", "2.5"], ["2", "\u00c4.exe", "0"], ["3", "a.exe", "2.5"], ["4", "c.exe", "0"]]);
  const notMeasured = order.copiedRows(entries, true);
  assert.deepEqual(notMeasured.slice(1).map((r) => typeof r[2] === "string" ? r[2] : r[2].raw),
                   ["2.5", "could not be measured", "2.5", "could not be measured"]);
});
