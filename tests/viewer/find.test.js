"use strict";
// findInReport as a table of cases over one machine, plus one process among
// a thousand.
const test = require("node:test");
const assert = require("node:assert/strict");

const { findInReport } = require("../../viewer/src/find.js");
const { data, num, typicalMachine } = require("./report_fixture.js");

function machine() {
  const m = typicalMachine();
  m.process.process.info.push({ name: "\u30c6\u30b9\u30c8.EXE", cpu_usage: 0, mem: "1.00 MB", vmem: "1.00 MB" },
                              { name: "\u00c4rger (x86).exe", cpu_usage: 0, mem: "1.00 MB", vmem: "1.00 MB" },
                              { cpu_usage: 0, mem: "1.00 MB", vmem: "1.00 MB" });
  m.devices.push({ class: "USB", desc: "Universal Serial Bus controllers", guid: "{36FC9E60-C465-11CF-8056-444553540000}",
                   list: ["USB Root Hub", "Generic USB Hub", "USB Composite Device"] });
  m.devices.push({ class: "Ports", desc: "Ports (COM & LPT)", guid: "{4D36E978-E325-11CE-BFC1-08002BE10318}", list: [num("777")] });
  return data(m);
}

// Each case: the query, the names of the processes found, and per class found
// its "class", whether it matched itself, and the devices found.
const CASES = [
  { query: "svchost", processes: ["svchost.exe", "svchost.exe"], classes: [] },
  { query: "SVCHOST.EXE", processes: ["svchost.exe", "svchost.exe"], classes: [] },
  { query: "  explorer  ", processes: ["explorer.exe"], classes: [] },
  { query: ".exe", processes: ["services.exe", "svchost.exe", "svchost.exe", "explorer.exe", "\u30c6\u30b9\u30c8.EXE", "\u00c4rger (x86).exe"], classes: [] },
  { query: "\u30c6\u30b9\u30c8.exe", processes: ["\u30c6\u30b9\u30c8.EXE"], classes: [] },
  { query: "\u00e4rger (", processes: ["\u00c4rger (x86).exe"], classes: [] },
  { query: "mouse", processes: [], classes: [["Mouse", true, ["HID-compliant mouse", "HID-compliant mouse"]]] },
  { query: "hid-compliant", processes: [], classes: [["Mouse", false, ["HID-compliant mouse", "HID-compliant mouse"]]] },
  { query: "usb hub", processes: [], classes: [["USB", false, ["Generic USB Hub"]]] },
  { query: "HUB", processes: [], classes: [["USB", false, ["USB Root Hub", "Generic USB Hub"]]] },
  { query: "serial bus", processes: [], classes: [["USB", true, []]] },
  { query: "e325-11ce", processes: [], classes: [["Display", true, []], ["Mouse", true, []], ["Ports", true, []]] },
  { query: "wine adapter", processes: [], classes: [["Display", false, ["Wine Adapter"]]] },
  { query: "777", processes: [], classes: [["Ports", false, ["777"]]] },
  { query: "com & lpt", processes: [], classes: [["Ports", true, []]] },
  { query: "nothing like it", processes: [], classes: [] },
  { query: "[a-z]*", processes: [], classes: [] },
];

for (const c of CASES) {
  test("find " + JSON.stringify(c.query), () => {
    const r = findInReport(machine(), c.query);
    assert.deepEqual(r.processes.map((p) => p.name), c.processes);
    const classes = machine().devices;
    assert.deepEqual(r.classes.map((f) => [classes[f.index].class, f.matched,
      f.devices.map((d) => (typeof d.name === "string" ? d.name : d.name.raw))]), c.classes);
    assert.deepEqual(r.count, { processes: c.processes.length, classes: c.classes.length,
                                devices: c.classes.reduce((n, k) => n + k[2].length, 0) });
  });
}

test("find: the indices point at the items found", () => {
  const m = machine();
  const r = findInReport(m, "svchost");
  assert.deepEqual(r.processes.map((p) => p.index), [1, 2]);
  const u = findInReport(m, "hub");
  assert.equal(u.classes[0].index, 2);
  assert.deepEqual(u.classes[0].devices.map((d) => d.index), [0, 1]);
});

test("find: an empty query finds everything", () => {
  const m = machine();
  for (const q of ["", "   ", undefined]) {
    const r = findInReport(m, q);
    assert.equal(r.query, "");
    assert.equal(r.processes.length, m.process.process.info.length);
    assert.deepEqual(r.classes.map((c) => [c.matched, c.devices.length]), m.devices.map((c) => [true, c.list.length]));
  }
});

test("find: one process among a thousand", () => {
  const m = typicalMachine();
  m.process.process.info = [];
  for (let i = 0; i < 1000; i++) m.process.process.info.push({ name: "worker" + i + ".exe", cpu_usage: 0, mem: "1.00 MB", vmem: "1.00 MB" });
  m.process.process.info[617].name = "Needle.exe";
  const r = findInReport(data(m), "needle");
  assert.deepEqual(r.processes, [{ index: 617, name: "Needle.exe" }]);
});

test("find: a document without the sections finds nothing and gives no fault", () => {
  for (const doc of [null, "text", data({}), data({ process: [], devices: {} })]) {
    const r = findInReport(doc, "x");
    assert.deepEqual(r.count, { processes: 0, classes: 0, devices: 0 });
  }
});
