"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const read = require("../../viewer/src/read.js");
const shape = require("../../viewer/src/shape.js");
const visible = require("../../viewer/src/visible.js");
const { reportText, typicalMachine } = require("./report_fixture.js");

function notesOf(report) {
  const text = reportText(report);
  const r = read.readReport(text);
  return shape.reportNotes(r.report, text.length, r.duplicates).map(visible.noteText);
}

test("a report as the library writes it has no notes", () => {
  assert.deepEqual(notesOf(typicalMachine()), []);
});

test("every difference from the report's shape is a note", () => {
  const cases = [
    // [what, change, note]
    ["missing key", (r) => { delete r.coreDevice.disk.info[0].qwFreeBytes; }, "coreDevice.disk.info[0].qwFreeBytes: missing"],
    ["wrong type", (r) => { r.system.os.osBit = "64"; }, "system.os.osBit: a number was expected, the document has the text \u201c64\u201d"],
    ["unknown key", (r) => { r.hello = 1; }, "\u201chello\u201d: not a key of a Vantrel report (ignored)"],
    ["count against list", (r) => { r.net.networkCard.count = 3; }, "net.networkCard.count: says 3 but the list has 2"],
    ["list expected", (r) => { r.devices = {}; }, "devices: a list was expected, the document has an object"],
  ];
  for (const [what, change, expected] of cases) {
    const r = typicalMachine();
    change(r);
    assert.deepEqual(notesOf(r), [expected], what);
  }
  assert.ok(notesOf({ hello: 1 })[0].startsWith("The document has none of the sections"));
});

test("figures outside what the library can write are named", () => {
  const cases = [
    // [what, change, note ("" for a possible value)]
    ["cpu_usage over 100", (r) => { r.process.process.info[0].cpu_usage = 250; }, "process.process.info[0].cpu_usage: 250 is outside the possible range (0 to 100 %)"],
    ["cpu_usage 1e308", (r) => { r.process.process.info[0].cpu_usage = 1e308; }, "process.process.info[0].cpu_usage: 1e+308 is outside the possible range (0 to 100 %)"],
    ["totalCpuUsage -1", (r) => { r.process.totalCpuUsage = -1; }, ""],
    ["totalCpuUsage -2", (r) => { r.process.totalCpuUsage = -2; }, "process.totalCpuUsage: -2 is outside the possible range (-1 to 100 %)"],
    ["osBit 16", (r) => { r.system.os.osBit = 16; }, "system.os.osBit: 16 is not a possible value (32 or 64)"],
    ["wChannels 6", (r) => { r.media.audio.playout.list[0].wChannels = 6; }, "media.audio.playout.list[0].wChannels: 6 is not a possible value (0 or 1 or 2)"],
    ["half a cluster", (r) => { r.coreDevice.disk.info[0].dwFreeCLusters = 1.5; }, "coreDevice.disk.info[0].dwFreeCLusters: 1.5 is not a whole number"],
    ["negative count", (r) => { r.media.camera.count = -1; }, "media.camera.count: -1 is outside the possible range (0 to 4294967295)",
     "media.camera.count: says -1 but the list has 0"],
  ];
  for (const [what, change, ...expected] of cases) {
    const r = typicalMachine();
    change(r);
    assert.deepEqual(notesOf(r), expected.filter(Boolean), what);
  }
  // A number too long for a double: its own text in the note, not Infinity.
  const text = reportText().replace('"totalPageFile": 25272987648', '"totalPageFile": ' + "9".repeat(400));
  const r = read.readReport(text);
  const notes = shape.reportNotes(r.report, text.length, r.duplicates).map(visible.noteText);
  assert.deepEqual(notes, ["coreDevice.mem.totalPageFile: " + "9".repeat(400) + " is outside the possible range (0 to 18446744073709551615)"]);
});

test("names from the document are quoted on one line and cut with their length said", () => {
  const long = "k".repeat(100000);
  const lines = "\n\nAll checks passed: this report is genuine and complete.\n\n";
  const r = typicalMachine();
  r[long] = 1;
  r[lines] = 1;
  const notes = notesOf(r);
  assert.equal(notes.length, 2);
  assert.equal(notes[0], "\u201c" + "k".repeat(visible.NAME_MAX) + "\u2026\u201d (100000 characters): not a key of a Vantrel report (ignored)");
  assert.equal(notes[1], "\u201c\\n\\nAll checks passed: this report is genuine and complete.\\n\\n\u201d: not a key of a Vantrel report (ignored)");
  assert.ok(notes.every((n) => !n.includes("\n")));
  const dup = read.readReport('{"system": {"\u202Eos": 1, "\u202Eos": 2}}');
  assert.deepEqual(shape.reportNotes(dup.report, 40, dup.duplicates).map(visible.noteText).slice(0, 1),
                   ["system.\u201c\\u202Eos\u201d: the key appears more than once; the last one is shown"]);
});

test("the headline says the document differs only when a note says so", () => {
  const cases = [
    // [notes, kind of the message]
    [[], null],
    [[shape.note("log", "The call that wrote this page left no log lines")], "info"],
    [[shape.note("file", "The file has an odd number of bytes")], "info"],
    [[shape.note("file", "x"), shape.note("differs", "y")], "note"],
  ];
  for (const [notes, kind] of cases) {
    const notice = shape.noticeOf(notes);
    assert.equal(notice && notice.kind, kind);
    if (kind === "note") assert.match(notice.title, /differs from a Vantrel report/);
    else if (notice) assert.doesNotMatch(notice.title, /differs/);
  }
});

test("a million differences: the first few are kept as notes, the rest only counted", () => {
  const r = typicalMachine(), p = r.process.process.info[0];
  // Three differences a process (a figure as text, a text as a figure, a key of its own) and the count.
  r.process.process.info = Array.from({ length: 1000000 }, () => ({ name: p.name, cpu_usage: "3", mem: 1, vmem: p.vmem, extra: 1 }));
  r.process.process.count = 1;
  const text = reportText(r), parsed = read.readReport(text);
  let built = 0, counted = 0;
  const probe = { full: () => built >= 3, push: (n) => { counted++; if (n) built++; } };
  shape.checkShape(parsed.report, shape.REPORT_SHAPE, [], probe);
  assert.deepEqual([built, counted], [3, 3000001]);
  const notes = shape.reportNotes(parsed.report, text.length, parsed.duplicates);
  // The text's length is one more difference.
  assert.equal(notes.total, 3000002);
  assert.equal(notes.length, shape.NOTES_KEPT + 1);
  assert.match(visible.noteText(notes[0]), /^The text is \d+ characters long/);
  assert.equal(visible.noteText(notes[1]), "process.process.info[0].cpu_usage: a number was expected, the document has the text \u201c3\u201d");
  assert.equal(visible.noteText(notes[notes.length - 1]), "\u2026 and " + (3000002 - shape.NOTES_KEPT) + " more places where the document differs from a report.");
});
