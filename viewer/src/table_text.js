"use strict";
// A table of the page (processes, disks, adapters, devices) as text to copy
// into a ticket, or as a CSV file to attach to one.
//
// API
//   rows: a list of rows, each a list of cells; a cell is a string, a number as
//   the reader keeps it ({ value, raw }: its own digits), a plain number, or
//   undefined/null (an empty cell). The first row is usually the header.
//
//   tableAsText(rows) -> cells separated by a tab, every row ended by "\n". A
//     tab or line break inside a cell becomes one blank, so that each row stays
//     one line and each cell one column.
//   tableAsCsv(rows) -> RFC 4180 text: every record ended by CR LF; a field
//     holding a comma, a double quote, CR or LF is put in double quotes, with
//     each double quote doubled; every character is kept (double-byte and all).
//     A text cell that starts with "=", "+", "-", "@", a tab or CR gets a "'"
//     before it (and is quoted): a spreadsheet would take such a name from
//     the customer's machine for a formula and run it. Number cells are never
//     changed, so "-1" stays a number.
//   csvFileBytes(rows) -> the CSV as UTF-8 bytes (Uint8Array) behind a byte-order
//     mark, as spreadsheet programs need to read UTF-8 rather than the local
//     code page; a lone surrogate of a broken name becomes U+FFFD.

const { isNum } = require("./report_values.js");

function cellText(cell) {
  if (cell === undefined || cell === null) return "";
  if (isNum(cell)) return cell.raw;
  return String(cell);
}

function tableAsText(rows) {
  return rows.map((row) => row.map((cell) => cellText(cell).replace(/\r\n|[\t\r\n]/g, " ")).join("\t") + "\n").join("");
}

function csvField(cell) {
  let t = cellText(cell);
  if (typeof cell === "string" && /^[=+\-@\t\r]/.test(t)) t = "'" + t;
  return /[",\r\n]/.test(t) || t !== cellText(cell) ? "\"" + t.replace(/"/g, "\"\"") + "\"" : t;
}

function tableAsCsv(rows) {
  return rows.map((row) => row.map(csvField).join(",") + "\r\n").join("");
}

function csvFileBytes(rows) {
  return new TextEncoder().encode("\uFEFF" + tableAsCsv(rows));
}

module.exports = { tableAsText, tableAsCsv, csvFileBytes };
