"use strict";
// The survey's tables keyed by report, loaded unchanged (the bytes the page
// saves) into SQLite, answer the questions of a support engineer with the
// queries the README shows.
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { typicalMachine, copy, reportText } = require("./report_fixture.js");
const surveySet = require("../../viewer/src/survey_set.js");
const { TABLES, newTableSet, addReport } = require("../../viewer/src/survey_tables.js");
const { readReport } = require("../../viewer/src/read.js");
const { csvTextFileBytes } = require("../../viewer/src/table_text.js");

// The README's queries: the sql block under "Taking a survey away", one query a "-- " line.
function readmeQueries() {
  const readme = fs.readFileSync(path.join(__dirname, "..", "..", "README.md"), "utf8");
  const at = readme.indexOf("### Taking a survey away");
  assert.ok(at >= 0, "README.md has no section \"Taking a survey away\"");
  const block = /```sql\n([\s\S]*?)```/.exec(readme.slice(at));
  assert.ok(block, "the section has no sql block");
  return block[1].split(/^(?=-- )/m).map((q) => ({ title: q.split("\n")[0], sql: q }));
}

function machines() {
  const m = (name, change) => { const x = copy(typicalMachine()); x.system.name.computerName = name; change(x); return x; };
  const c = (free, total) => (x) => { x.coreDevice.disk.info[0].dwFreeCLusters = free; x.coreDevice.disk.info[0].dwTotalCluster = total; };
  return {
    "office/pc-01.json": m("PC-01", () => {}),
    "office/pc-02.json": m("PC-02", (x) => { x.system.os.osVersion = "Windows XP Service Pack 3"; x.media.audio.playout.list = []; x.media.audio.recording.list = [];
                                             x.media.audio.playout.count = 0; x.media.audio.recording.count = 0; }),
    "office/pc-03.json": m("PC-03", (x) => { x.system.os.osVersion = "Windows 10 Pro"; c(900, 10000)(x); }),
    "office/pc, 4.json": m("\u7ecf\u7406, \"4\"", (x) => { c(999, 10000)(x); x.media.audio.playout.list = []; x.media.audio.recording.list = [];
                                                           x.process.process.info.push({ name: "TeamViewer.exe", cpu_usage: 2, mem: "30.00 MB", vmem: "9.00 MB" }); }),
    "home/pc-05.json": m("PC-05", (x) => { c(1000, 10000)(x); x.process.process.info[0].name = "=TeamViewer.exe";
                                           x.process.process.info[1].name = "before\u0000after.exe"; }),
  };
}

test("the tables load unchanged into SQLite and answer three questions with the README's queries", () => {
  const version = spawnSync("sqlite3", ["-version"], { timeout: 30000 });
  assert.ok(!version.error && version.status === 0, "sqlite3 is needed (scripts/setup.sh installs Debian's sqlite3): " + (version.error || version.stderr));
  const files = machines(), s = surveySet.newSurvey();
  Object.keys(files).forEach((p) => surveySet.addFile(s, { path: p, ref: p }, new TextEncoder().encode(reportText(files[p]))));
  surveySet.finish(s);
  assert.strictEqual(s.rows.length, 5);
  const set = newTableSet();
  s.rows.forEach((row) => addReport(set, row.id, row, readReport(reportText(files[row.path])).report));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vantrel-survey-"));
  try {
    const load = TABLES.map((t) => {
      fs.writeFileSync(path.join(dir, t.name + ".csv"), csvTextFileBytes(set.csv[t.name]));
      return ".import --csv '" + path.join(dir, t.name + ".csv") + "' " + t.name;
    });
    const answers = readmeQueries().map((q) => {
      const run = spawnSync("sqlite3", ["-batch", "-bail", ":memory:"], { input: load.concat([q.sql]).join("\n"), timeout: 60000, encoding: "utf8" });
      assert.strictEqual(run.status, 0, q.title + ": " + run.stderr);
      assert.strictEqual(run.stderr, "", q.title);
      return [q.title, run.stdout.split("\n").filter((l) => l !== "")];
    });
    assert.deepStrictEqual(answers, [
      ["-- Machines without any audio device", ["PC-02|office/pc-02.json", "\u7ecf\u7406, \"4\"|office/pc, 4.json"]],
      ["-- Machines that still run Windows 7", ["PC-01|Windows 7 Service Pack 1", "PC-05|Windows 7 Service Pack 1", "\u7ecf\u7406, \"4\"|Windows 7 Service Pack 1"]],
      ["-- Machines with less than 10 % free on C:", ["PC-03|9", "\u7ecf\u7406, \"4\"|9.99"]],
      ["-- Machines that run a given process", ["\u7ecf\u7406, \"4\""]],
    ]);
    const count = spawnSync("sqlite3", ["-batch", ":memory:"], { input: load.concat(["SELECT count(*) FROM processes;"]).join("\n"), encoding: "utf8", timeout: 60000 });
    assert.strictEqual(count.stdout.trim(), String(set.rows.processes));
    // A NUL in a name is stored as the page shows it, not cut there.
    const nul = spawnSync("sqlite3", ["-batch", ":memory:"], { input: load.concat(["SELECT name FROM processes WHERE name LIKE 'before%';"]).join("\n"), encoding: "utf8", timeout: 60000 });
    assert.strictEqual(nul.stdout.trim(), "before\\u0000after.exe");
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
