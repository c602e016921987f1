"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const logs = require("../../viewer/src/log.js");

function block(stageLines, stamp) {
  return [stamp || "2026/12/22  15: 8:13", " Begin detect_query", "Create all cJson Objects cost : 0 ms"].concat(stageLines,
    ["Finish getting devices info!", "Finish transforming char to wchar_t, cost : 0 ms", "Return, all cost : 1012 ms", ""]).join("\r\n") + "\r\n";
}
const GOOD = ["GetMediaDeviceInfo cost : 212 ms", "GetProcessInfo cost : 1009 ms", "GetCoreDeviceInfo cost : 4 ms",
              "GetOSSystemInfo cost : 0 ms", "GetNetInfo cost : 7 ms", "GetAllDeviceInfo cost : 0 ms"];

test("the blocks of a log, the last one chosen unless another is", () => {
  const text = block(GOOD, "2026/12/21   9: 0: 1") + block(GOOD);
  const last = logs.logInfo(text, -1);
  assert.equal(last.blocks.length, 2);
  assert.equal(last.index, 1);
  assert.equal(last.block.timestamp, "2026/12/22  15: 8:13");
  assert.equal(logs.logInfo(text, 0).block.timestamp, "2026/12/21   9: 0: 1");
  assert.equal(logs.logInfo("", -1), null);
});

test("why a section is absent, and whether CPU usage was measured", () => {
  const lines = GOOD.slice();
  lines[1] = "[WARNING] GetProcessInfo: getProcessList2 fail!";
  lines.splice(2, 0, "GetProcessInfo cost : 1000 ms");
  lines[4] = "[ERROR] GetOSSystemInfo fail, cost : 1 ms";
  const info = logs.logInfo(block(lines), -1);
  assert.equal(info.read.cpuNotMeasured, true);
  assert.equal(logs.logInfo(block(GOOD), -1).read.cpuNotMeasured, false);
  assert.deepEqual(logs.reasonFor("process", info).lines, ["GetProcessInfo cost : 1000 ms"]);
  assert.deepEqual(logs.reasonFor("system", info), { lines: ["[ERROR] GetOSSystemInfo fail, cost : 1 ms"], text: "The log says the stage failed." });
  assert.match(logs.reasonFor("net", null).text, /No log was given/);
  const dropped = logs.logInfo(block(GOOD).replace("Finish getting devices info!\r\n", 'Finish getting devices info!\r\n[WARNING] report too long, "devices" left out\r\n'), -1);
  assert.equal(logs.reasonFor("devices", dropped).text, "The report was too long and lost this section.");
});

test("when the report was taken, and the failures no absent section explains", () => {
  const cases = [["2026/12/22  15: 8:13", "2026-12-22 15:08:13"], ["2027/01/02   9:05: 0", "2027-01-02 09:05:00"], ["", ""]];
  for (const [stamp, taken] of cases) assert.equal(logs.takenAt({ timestamp: stamp, lines: [] }), taken);
  const lines = GOOD.slice();
  lines.splice(0, 1, "[ERROR] GetDisplayMemory fail", "GetMediaDeviceInfo cost : 212 ms");
  lines.splice(3, 1, "[ERROR] GetProcessInfo: getProcessList fail!", "[ERROR] GetProcessInfo fail, cost : 3 ms");
  const info = logs.logInfo(block(lines), -1);
  assert.deepEqual(logs.failureLines(info, ["process"]), ["[ERROR] GetDisplayMemory fail"]);
  assert.deepEqual(logs.failureLines(info, []), ["[ERROR] GetDisplayMemory fail", "[ERROR] GetProcessInfo: getProcessList fail!",
                                                 "[ERROR] GetProcessInfo fail, cost : 3 ms"]);
  // Lines the page quotes elsewhere (the shortened lists' warnings) are not said again.
  const cut = "[WARNING] report too long, 240 of 300 processes left out";
  const shortened = logs.logInfo(block(GOOD.concat([cut, "[ERROR] GetDisplayMemory fail"])), -1);
  assert.deepEqual(logs.failureLines(shortened, [], [cut]), ["[ERROR] GetDisplayMemory fail"]);
});

test("a log is told from a report by its first lines", () => {
  assert.ok(logs.looksLikeLog(block(GOOD)));
  assert.ok(logs.looksLikeLog("\r\n\r\n" + block(GOOD)));
  assert.ok(logs.looksLikeLog("garbled stamp\r\n Begin detect_query\r\n"));
  for (const text of ['{"system": {}}', "2026", "[2026]", "", "Not a report", "2026/12/22"]) assert.equal(logs.looksLikeLog(text), false, text);
});
