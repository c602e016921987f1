"use strict";
// The viewer's browser-free logic (viewer/src) over files, for the tests of
// the real path: prints one JSON document on standard output.
//   node viewer_logic.js page FILE          readReceivedPage of the file's text
//   node viewer_logic.js compare OLD NEW    compareReports of two report files:
//        { onlyInOld, onlyInNew, facts: [changeText...], moving: [changeText...] }
// The report files are read with the viewer's own reader, as the page reads them.
const fs = require("node:fs");
const { readReceivedPage } = require("../../viewer/src/received_page.js");
const { compareReports, changeText } = require("../../viewer/src/compare.js");
const { decodeBytes, readReport } = require("../../viewer/src/read.js");

const [command, a, b] = process.argv.slice(2);
const text = (file) => fs.readFileSync(file, "utf8");
// A report file decoded as the page decodes a chosen file.
const report = (file) => readReport(decodeBytes(new Uint8Array(fs.readFileSync(file))).text).report;
let out;
if (command === "page") {
  out = readReceivedPage(text(a));
} else if (command === "compare") {
  const r = compareReports(report(a), report(b));
  out = { onlyInOld: r.onlyInOld, onlyInNew: r.onlyInNew, facts: r.facts.map(changeText), moving: r.moving.map(changeText) };
} else {
  process.stderr.write("usage: node viewer_logic.js page FILE | compare OLD NEW\n");
  process.exit(1);
}
process.stdout.write(JSON.stringify(out));
