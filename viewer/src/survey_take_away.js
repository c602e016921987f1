"use strict";
// The set of a survey's reports taken away as CSV tables keyed by report
// (survey_tables.js): each report read again from its file, a slice of work
// at a time, and a link to save each table.
//
// API
//   buildTables(rows, readBytes, status) -> a promise of the table set (survey_tables.newTableSet)
//     rows: the survey's rows; readBytes(file) -> promise of bytes; status(text) says how far
//   makeTables(rows, readBytes, statusNode) the tables made and a link for each put in statusNode

const { el, append } = require("./elements.js");
const { TABLES, newTableSet, addReport } = require("./survey_tables.js");
const { csvTextFileBytes } = require("./table_text.js");
const { turn, SLICE_MS } = require("./survey_reading.js");
const surveyRead = require("./survey_read.js");
const read = require("./read.js");

async function buildTables(rows, readBytes, status) {
  const set = newTableSet();
  let sliceStart = performance.now();
  for (const row of rows) {
    const c = surveyRead.classify(await readBytes(row.fileRef), row.path);
    if (c.kind === "report") addReport(set, row.id, row, read.readReport(c.text).report);
    if (performance.now() - sliceStart > SLICE_MS) {
      status("Making the tables: " + row.id + " of " + rows.length + " reports\u2026");
      await turn();
      sliceStart = performance.now();
    }
  }
  return set;
}

async function makeTables(rows, readBytes, statusNode) {
  const set = await buildTables(rows, readBytes, (t) => { statusNode.textContent = t; }), links = [];
  TABLES.forEach((t) => {
    const url = URL.createObjectURL(new Blob([csvTextFileBytes(set.csv[t.name])], { type: "text/csv" }));
    links.push(" ", el("a", { href: url, download: "vantrel-" + t.name + ".csv", "data-table": t.name }, t.name + " (" + set.rows[t.name] + " rows)"));
  });
  statusNode.replaceChildren("Save each: ");
  append(statusNode, links);
}

module.exports = { buildTables, makeTables };
