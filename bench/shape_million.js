"use strict";
// The shape check of a file of a million processes with three differences
// each (3,000,001 in all, and the text's length) against a whole report of
// the same size: read and checked in Node, the median of RUNS, as JSON.
//   node bench/shape_million.js [RUNS]
const read = require("../viewer/src/read.js");
const shape = require("../viewer/src/shape.js");
const { typicalMachine, reportText } = require("../tests/viewer/report_fixture.js");

function made(differs) {
  const r = typicalMachine(), p = r.process.process.info[0];
  // The whole report's names are longer by what the other's extra key takes, so both texts are as long.
  r.process.process.info = Array.from({ length: 1000000 }, () => (differs
    ? { name: p.name, cpu_usage: "3", mem: 1, vmem: p.vmem, extra: 1 }
    : { name: p.name + "-whole-pad", cpu_usage: p.cpu_usage, mem: p.mem, vmem: p.vmem }));
  r.process.process.count = differs ? 1 : 1000000;
  return reportText(r);
}
const median = (xs) => xs.slice().sort((a, b) => a - b)[xs.length >> 1];
const runs = Number(process.argv[2]) || 3, out = {};
for (const [name, differs] of [["whole", false], ["differing", true]]) {
  const text = made(differs), reading = [], checking = [];
  let notes = null;
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now(), parsed = read.readReport(text), t1 = performance.now();
    notes = shape.reportNotes(parsed.report, text.length, parsed.duplicates);
    checking.push(performance.now() - t1);
    reading.push(t1 - t0);
  }
  out[name] = { characters: text.length, read: median(reading), check: median(checking), differences: notes.total, notes: notes.length };
}
console.log(JSON.stringify(out));
