"use strict";
// The "Copy as text" and "Save as CSV" buttons of a table. Each table's rows
// (header first) are registered under its name in `tables` (the page's one
// registry, owned by main.js), for the buttons and for VantrelViewer.tableRows;
// the page's own order of the rows (sorted, filtered) is kept.
//
// API
//   tableTools(tables, name, rows) -> the buttons' element; rows() gives the rows

const { el } = require("./elements.js");
const tableText = require("./table_text.js");
const { copyText } = require("./copy.js");

function tableTools(tables, name, rows) {
  tables[name] = rows;
  const status = el("span", { "class": "muted copy-status" });
  const copy = el("button", { type: "button", "data-copy": name }, "Copy as text");
  const save = el("button", { type: "button", "data-csv": name }, "Save as CSV");
  copy.addEventListener("click", () => copyText(tableText.tableAsText(rows()), status));
  save.addEventListener("click", () => saveCsv(name, rows(), status));
  return el("div", { "class": "table-tools" }, copy, " ", save, " ", status);
}

function saveCsv(name, rows, status) {
  const url = URL.createObjectURL(new Blob([tableText.csvFileBytes(rows)], { type: "text/csv" }));
  const a = el("a", { href: url, download: "vantrel-" + name + ".csv" });
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
  status.textContent = "Saved as vantrel-" + name + ".csv (" + (rows.length - 1) + " rows).";
}

module.exports = { tableTools };
