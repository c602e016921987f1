"use strict";
// The diagnostic log: its blocks (one per call), and what a block says about
// each section of the report.
// The library writes this grammar: src/query/query_run.cpp, and src/process/process_section.cpp for CPU_NOT_MEASURED.

// A block's time stamp, "2026/12/22  15: 8:13": date, two blanks, time with blank-padded fields.
const TIMESTAMP = /^(\d{4})\/(\d{2})\/(\d{2})  ([ \d]\d):([ \d]\d):([ \d]\d)$/;
const STAGES = [
  { key: "media", ok: "GetMediaDeviceInfo cost : ", fail: "[ERROR] GetMediaDeviceInfo fail, cost : " },
  { key: "process", ok: "GetProcessInfo cost : ", fail: "[ERROR] GetProcessInfo fail, cost : " },
  { key: "coreDevice", ok: "GetCoreDeviceInfo cost : ", fail: "[ERROR] GetCoreDeviceInfo fail, cost : " },
  { key: "system", ok: "GetOSSystemInfo cost : ", fail: "[ERROR] GetOSSystemInfo fail, cost : " },
  { key: "net", ok: "GetNetInfo cost : ", fail: "[ERROR]GetNetInfo fail, cost : " },
  { key: "devices", ok: "GetAllDeviceInfo cost : ", fail: "[Warning] GetAllDeviceInfo Timeout, cost : " }
];
const FRAME_LINES = [/^ Begin detect_query$/, /^Create all cJson Objects cost : -?\d+ ms$/, /^Finish getting devices info!$/,
                   /^Finish transforming char to wchar_t, cost : -?\d+ ms$/, /^Return, all cost : -?\d+ ms$/];
const DROPPED = /^\[WARNING\] report too long, "([^"]*)" left out$/;
const CPU_NOT_MEASURED = "[WARNING] GetProcessInfo: getProcessList2 fail!";

function stageOf(line) {
  for (let i = 0; i < STAGES.length; i++) {
    const s = STAGES[i];
    if (line.indexOf(s.ok) === 0 && /^-?\d+ ms$/.test(line.slice(s.ok.length))) return { key: s.key, failed: false };
    if (line.indexOf(s.fail) === 0 && /^-?\d+ ms$/.test(line.slice(s.fail.length))) return { key: s.key, failed: true };
  }
  return null;
}

// The log's blocks: each call's block starts with its timestamp and " Begin detect_query".
function splitLog(text) {
  let lines = text.split(/\r\n|\n|\r/), blocks = [], current = null;
  for (let i = 0; i < lines.length; i++) {
    if (TIMESTAMP.test(lines[i]) && lines[i + 1] === " Begin detect_query") {
      current = { timestamp: lines[i], lines: [] };
      blocks.push(current);
      continue;
    }
    if (!current) { current = { timestamp: "", lines: [] }; blocks.push(current); }
    current.lines.push(lines[i]);
  }
  return blocks.filter((b) => b.timestamp || b.lines.some((l) => l !== ""));
}

// What one block says about each section: its stage line, whether that
// stage failed, the collector's own lines before it, and a drop for length;
// and whether the CPU usage could be measured.
function readBlock(block) {
  let stages = Object.create(null), pending = [], cpuNotMeasured = false;
  block.lines.forEach((line) => {
    if (line === "" || FRAME_LINES.some((r) => r.test(line))) return;
    if (line === CPU_NOT_MEASURED) cpuNotMeasured = true;
    const dropped = DROPPED.exec(line);
    if (dropped) {
      const d = stages[dropped[1]] || (stages[dropped[1]] = { key: dropped[1], line: null, failed: false, lines: [] });
      d.dropped = line;
      return;
    }
    const stage = stageOf(line);
    if (stage) {
      const s = stages[stage.key] || (stages[stage.key] = { key: stage.key, lines: [] });
      s.line = line;
      s.failed = stage.failed;
      s.lines = s.lines.concat(pending);
      pending = [];
    } else pending.push(line);
  });
  return { stages: stages, leftover: pending, cpuNotMeasured: cpuNotMeasured };
}

// The log of a page or file, with the block chosen (the last unless `choice`
// names another): { blocks, index, block, read }, or null for no blocks.
function logInfo(text, choice) {
  const blocks = splitLog(text);
  if (!blocks.length) return null;
  const index = choice >= 0 && choice < blocks.length ? choice : blocks.length - 1;
  return { blocks: blocks, index: index, block: blocks[index], read: readBlock(blocks[index]) };
}

// Whether a text is a diagnostic log rather than a report: its first line
// that is not blank is a block's time stamp, or " Begin detect_query" follows it.
function looksLikeLog(text) {
  const lines = String(text).replace(/^[\s\uFEFF]+/, "").split(/\r\n|\n|\r/, 2);
  return TIMESTAMP.test(lines[0]) || lines[1] === " Begin detect_query";
}

// When the block's call began, from its time stamp ("2026/12/22  15: 8:13",
// the machine's local time): "2026-12-22 15:08:13", or "" without one.
function takenAt(block) {
  const m = block && TIMESTAMP.exec(block.timestamp);
  if (!m) return "";
  function two(t) { return t.replace(" ", "0"); }
  return m[1] + "-" + m[2] + "-" + m[3] + " " + two(m[4]) + ":" + two(m[5]) + ":" + two(m[6]);
}

// When the block's call ended, as a count of ms on the machine's local clock
// (its time stamp read as UTC, plus the call's "Return, all cost"): only the
// differences between two blocks mean anything. NaN without a time stamp.
function endedAt(block) {
  const m = block && TIMESTAMP.exec(block.timestamp);
  if (!m) return NaN;
  const n = m.slice(1).map((f) => Number(f.trim()));
  let cost = 0;
  block.lines.forEach((l) => { const c = /^Return, all cost : (\d+) ms$/.exec(l); if (c) cost = Number(c[1]); });
  return Date.UTC(n[0], n[1] - 1, n[2], n[3], n[4], n[5]) + cost;
}

// The failure and warning lines of a block that no absent section explains:
// what the page lists at the top besides the absent sections, and besides
// `saidElsewhere` (lines it quotes already, as the shortened lists' warnings).
function failureLines(info, absentKeys, saidElsewhere) {
  if (!info) return [];
  const explained = Object.create(null);
  (saidElsewhere || []).forEach((l) => { explained[l] = true; });
  absentKeys.forEach((key) => {
    const s = info.read.stages[key];
    if (s) s.lines.concat([s.line, s.dropped]).forEach((l) => { if (l) explained[l] = true; });
  });
  return info.block.lines.filter((l) => {
    return /^\[(ERROR|WARNING|Warning)\]|fail!?$|fail,/.test(l) && !explained[l] && l !== CPU_NOT_MEASURED;
  });
}

// Why a section is absent, as far as the log tells: { lines, text }.
function reasonFor(key, info) {
  if (!info) return { lines: [], text: "No log was given: load the device_log_debug.txt of the same call to see why." };
  const s = info.read.stages[key];
  if (s && s.dropped) return { lines: s.lines.concat([s.dropped]), text: "The report was too long and lost this section." };
  if (s && s.failed) return { lines: s.lines.concat([s.line]), text: "The log says the stage failed." };
  if (s && s.line) return { lines: [s.line], text: "The log says this stage succeeded, yet the report lacks it: the log block may belong to another call." };
  return { lines: [], text: "The log block has no line about this stage." };
}

module.exports = { TIMESTAMP, CPU_NOT_MEASURED, splitLog, readBlock, logInfo, looksLikeLog, reasonFor, takenAt, endedAt, failureLines };
