"use strict";
// The viewer's browser-free logic (viewer/src) over files, for the tests of
// the real path: prints one JSON document on standard output.
//   node viewer_logic.js page FILE          readReceivedPage of the file's text
//   node viewer_logic.js compare OLD NEW    compareReports of two report files:
//        { onlyInOld, onlyInNew, facts: [changeText...], moving: [changeText...] }
// The report files are read with JSON.parse, numbers kept as the JS texts of
// their values, which is enough for these tests: no figure of the first group
// is written with digits that JS would shorten.
const fs = require("node:fs");
const { readReceivedPage } = require("../../viewer/src/received_page.js");
const { compareReports, changeText } = require("../../viewer/src/compare.js");
const { data } = require("../viewer/report_fixture.js");

const [command, a, b] = process.argv.slice(2);
const text = (file) => fs.readFileSync(file, "utf8");
let out;
if (command === "page") {
  out = readReceivedPage(text(a));
} else if (command === "compare") {
  const r = compareReports(data(JSON.parse(text(a))), data(JSON.parse(text(b))));
  out = { onlyInOld: r.onlyInOld, onlyInNew: r.onlyInNew, facts: r.facts.map(changeText), moving: r.moving.map(changeText) };
} else {
  process.stderr.write("usage: node viewer_logic.js page FILE | compare OLD NEW\n");
  process.exit(1);
}
process.stdout.write(JSON.stringify(out));
