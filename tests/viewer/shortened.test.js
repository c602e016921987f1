"use strict";
// Lists shortened for length: what a log block says went, the notes where
// the lists stand and at a glance, and comparisons of shortened reports.
const test = require("node:test");
const assert = require("node:assert/strict");

const shortened = require("../../viewer/src/shortened.js");
const { REPORT_MAX_UNITS } = require("../../viewer/src/shape.js");
const logs = require("../../viewer/src/log.js");
const { compareReports, changeText } = require("../../viewer/src/compare.js");
const { data, typicalMachine } = require("./report_fixture.js");

const MOUSE = "{4D36E96F-E325-11CE-BFC1-08002BE10318}";
const DISPLAY = "{4D36E968-E325-11CE-BFC1-08002BE10318}";

function block(tooLong) {
  return ["2026/12/22  15: 8:13", " Begin detect_query", "Create all cJson Objects cost : 0 ms", "GetMediaDeviceInfo cost : 212 ms",
          "GetProcessInfo cost : 1009 ms", "GetCoreDeviceInfo cost : 4 ms", "GetOSSystemInfo cost : 0 ms", "GetNetInfo cost : 7 ms",
          "GetAllDeviceInfo cost : 0 ms", "Finish getting devices info!"].concat(tooLong,
    ["Finish transforming char to wchar_t, cost : 0 ms", "Return, all cost : 1012 ms", ""]).join("\r\n") + "\r\n";
}
const PROCESS_LINE = "[WARNING] report too long, 1850 of 3000 processes left out";
const MOUSE_LINE = "[WARNING] report too long, 300 of 420 device names of class " + MOUSE + " left out";

test("what a block says went, and the notes where the lists stand", () => {
  const s = shortened.fromLog(logs.logInfo(block([PROCESS_LINE, MOUSE_LINE]), -1));
  assert.deepEqual(s.processes, { leftOut: 1850, total: 3000 });
  assert.deepEqual(s.classes.map((c) => [c.guid, c.leftOut, c.total]), [[MOUSE, 300, 420]]);
  assert.deepEqual(s.lines, [PROCESS_LINE, MOUSE_LINE]);
  assert.equal(shortened.processNote(s, 1150),
    "3,000 processes on the machine; the 1,150 heaviest are listed (the report was too long for the result buffer)");
  // A list that disagrees with the block is said to.
  assert.match(shortened.processNote(s, 4), /the list here holds 4, the log block may belong to another call/);
  const classes = typicalMachine().devices;
  assert.deepEqual(shortened.classNotes(s, classes),
    [null, "420 device names in this class; the first 120 are listed (the report was too long for the result buffer)"]);
  assert.equal(shortened.glanceText(s), "The report was too long for the result buffer and its longest lists were shortened: " +
    "1,850 of 3,000 processes are left out (the 1,150 heaviest are listed); 300 device names of 1 device class are left out " +
    "(each keeps its first names). The log says:");
  // Nothing went: no note anywhere.
  const whole = shortened.fromLog(logs.logInfo(block([]), -1));
  assert.equal(shortened.processNote(whole, 4), null);
  assert.deepEqual(shortened.classNotes(whole, classes), [null, null]);
  assert.equal(shortened.glanceText(whole), null);
  assert.equal(shortened.glanceText(shortened.fromLog(null)), null);
  // A class line matches the classes in order, by GUID: the second of two classes of one GUID.
  const twice = shortened.fromLog(logs.logInfo(block(["[WARNING] report too long, 1 of 3 device names of class " + DISPLAY + " left out",
                                                      "[WARNING] report too long, 2 of 5 device names of class " + DISPLAY + " left out"]), -1));
  const notes = shortened.classNotes(twice, [{ guid: DISPLAY }, { guid: MOUSE }, { guid: DISPLAY }]);
  assert.match(notes[0], /^3 device names in this class; the first 2 are listed/);
  assert.equal(notes[1], null);
  assert.match(notes[2], /^5 device names in this class; the first 3 are listed/);
});

test("a report without its log that fills the buffer may have lost items of any list", () => {
  assert.equal(shortened.fromLength("{}"), null);
  assert.equal(shortened.fromLength("x".repeat(140000)), null);
  assert.equal(shortened.fromLength("x".repeat(REPORT_MAX_UNITS)).maybe, true);
});

// Two calls on one machine, each list shortened to what fitted: processes
// and device names that only one side lists are not removed or added.
function shortenedPair() {
  const o = typicalMachine(), n = typicalMachine();
  // The earlier call kept services.exe, svchost.exe, explorer.exe; the later one svchost.exe twice and a new heavy one.
  o.process.process.info.splice(2, 1);
  n.process.process.info.splice(0, 1);
  n.process.process.info.push({ name: "sqlservr.exe", cpu_usage: 40, mem: "900.00 MB", vmem: "800.00 MB" });
  n.process.process.info.find((p) => p.name === "explorer.exe").cpu_usage = 5;
  n.devices[1].list = ["HID-compliant mouse"];
  return [o, n];
}

test("a comparison of two shortened lists does not take what went for removed", () => {
  const [o, n] = shortenedPair();
  const raw = compareReports(data(o), data(n));
  const plain = raw.facts.concat(raw.moving).map(changeText);
  assert.ok(plain.some((t) => /services\.exe.*removed/.test(t)), plain.join("\n"));
  assert.ok(plain.some((t) => /HID-compliant mouse.*removed/.test(t)), plain.join("\n"));

  const oldS = shortened.fromLog(logs.logInfo(block(["[WARNING] report too long, 10 of 13 processes left out"]), -1));
  const newS = shortened.fromLog(logs.logInfo(block(["[WARNING] report too long, 9 of 13 processes left out",
                                                     "[WARNING] report too long, 1 of 2 device names of class " + MOUSE + " left out"]), -1));
  const cut = shortened.withoutLeftOut(raw, oldS, newS);
  const texts = cut.result.facts.concat(cut.result.moving).map(changeText);
  assert.ok(!texts.some((t) => /services\.exe|HID-compliant mouse/.test(t)), texts.join("\n"));
  // sqlservr.exe may have been left out of the earlier report: not "added" either.
  assert.ok(!texts.some((t) => /sqlservr\.exe/.test(t)), texts.join("\n"));
  assert.equal(cut.hidden, 4);
  // What both sides list is still compared.
  assert.deepEqual(texts, ["process \u203a process \u201cexplorer.exe\u201d \u00b7 cpu_usage: 3 \u2192 5"]);
  // Only one side shortened: the other side's removals are still removals.
  const oneSide = shortened.withoutLeftOut(raw, null, newS).result;
  const oneTexts = oneSide.facts.concat(oneSide.moving).map(changeText);
  assert.ok(oneTexts.some((t) => /sqlservr\.exe.*added/.test(t)), oneTexts.join("\n"));
  assert.ok(!oneTexts.some((t) => /services\.exe/.test(t)), oneTexts.join("\n"));
  // Neither shortened: the comparison is untouched.
  assert.equal(shortened.withoutLeftOut(raw, shortened.fromLog(logs.logInfo(block([]), -1)), null).result, raw);
  // A class the log did not name keeps its removals.
  const otherClass = shortened.fromLog(logs.logInfo(block(["[WARNING] report too long, 1 of 2 device names of class " + DISPLAY + " left out"]), -1));
  const kept = shortened.withoutLeftOut(raw, null, otherClass).result;
  assert.ok(kept.facts.map(changeText).some((t) => /HID-compliant mouse.*removed/.test(t)));
});

// The other lists the library shortens: the display adapters, the audio
// devices, the network adapters and each adapter's addresses, the device
// classes. Each keeps its first items.
const NEW_LINES = ["[WARNING] report too long, 2 of 3 display adapters left out",
                   "[WARNING] report too long, 48 of 260 audio playout devices left out",
                   "[WARNING] report too long, 1 of 2 audio recording devices left out",
                   "[WARNING] report too long, 1 of 2 network adapters left out",
                   "[WARNING] report too long, 469 of 2600 addresses of network adapter 1 left out",
                   "[WARNING] report too long, 100 of 1100 device classes left out"];

test("every list the library shortens has its note where it stands and at a glance", () => {
  const s = shortened.fromLog(logs.logInfo(block(NEW_LINES), -1));
  assert.deepEqual(s.lines, NEW_LINES);
  assert.ok(shortened.isShortened(s));
  assert.equal(shortened.listNote(s, "audio playout devices"),
    "260 audio playout devices on the machine; the first 212 are listed (the report was too long for the result buffer)");
  assert.equal(shortened.listNote(s, "device classes"),
    "1,100 device classes on the machine; the first 1,000 are listed (the report was too long for the result buffer)");
  assert.equal(shortened.addressNote(s, 1), "2,600 addresses; the first 2,131 are listed (the report was too long for the result buffer)");
  assert.equal(shortened.addressNote(s, 2), null);
  const glance = shortened.glanceText(s);
  ["2 of 3 display adapters", "48 of 260 audio playout devices", "1 of 2 audio recording devices", "1 of 2 network adapters",
   "469 addresses of 1 network adapter", "100 of 1,100 device classes"].forEach((part) => assert.ok(glance.includes(part), part));
  // A list nothing was cut from has no note; an unknown list is no shortening.
  const one = shortened.fromLog(logs.logInfo(block([NEW_LINES[0], "[WARNING] report too long, 1 of 2 widgets left out"]), -1));
  assert.equal(shortened.listNote(one, "network adapters"), null);
  assert.deepEqual(one.lines, [NEW_LINES[0]]);
});

test("a list shortened to one item says so in the singular", () => {
  const s = shortened.fromLog(logs.logInfo(block(["[WARNING] report too long, 4 of 5 display adapters left out",
    "[WARNING] report too long, 299 of 300 processes left out", "[WARNING] report too long, 9 of 10 addresses of network adapter 1 left out"]), -1));
  assert.equal(shortened.listNote(s, "display adapters"),
    "5 display adapters on the machine; only the first is listed (the report was too long for the result buffer)");
  assert.equal(shortened.addressNote(s, 1), "10 addresses; only the first is listed (the report was too long for the result buffer)");
  assert.match(shortened.processNote(s, 1), /^300 processes on the machine; only the heaviest is listed \(/);
  const glance = shortened.glanceText(s);
  assert.ok(glance.includes("4 of 5 display adapters are left out (only the first is listed)"), glance);
  assert.ok(glance.includes("299 of 300 processes are left out (only the heaviest is listed)"), glance);
});

test("a comparison takes no item a shortened list left out for a removed one, in every list", () => {
  const o = typicalMachine(), n = typicalMachine();
  n.media.displayCard.info.push({ name: "Second Adapter" });
  n.media.displayCard.count = 2;
  n.media.audio.playout.list.push({ name: "Virtual Cable 1" });
  n.media.audio.playout.count = 2;
  n.net.networkCard.list.push({ name: "eth1", ID: 3, type: "IF_TYPE_ETHERNET_CSMACD", status: "avtive", IP: { list: [], count: 0 } });
  n.net.networkCard.count = 3;
  n.net.networkCard.list[0].IP.list.push({ family: "AF_INET", addr: "192.0.2.3" });
  n.net.networkCard.list[0].IP.count = 3;
  n.devices.push({ class: "Ports", desc: "Ports", guid: "{4D36E978-E325-11CE-BFC1-08002BE10318}", list: ["COM1"] });
  const raw = compareReports(data(o), data(n));
  const before = raw.facts.concat(raw.moving).map(changeText);
  ["Second Adapter", "Virtual Cable 1", "eth1", "192.0.2.3", "Ports", "displayCard.count", "audio.playout.count",
   "networkCard.count", "IP.count"].forEach((what) => assert.ok(before.some((t) => t.includes(what)), what + "\n" + before.join("\n")));
  // The earlier report lost them for length: nothing of it is a change.
  const oldS = shortened.fromLog(logs.logInfo(block(NEW_LINES), -1));
  const cut = shortened.withoutLeftOut(raw, oldS, null);
  assert.deepEqual(cut.result.facts.concat(cut.result.moving).map(changeText), []);
  assert.equal(cut.hidden, before.length);
  // The later report lost nothing: what it adds is still added when only it was shortened.
  const other = shortened.withoutLeftOut(raw, null, oldS).result;
  assert.equal(other.facts.concat(other.moving).length, before.length);
});
