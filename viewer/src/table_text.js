"use strict";
// A table of the page (processes, disks, adapters, devices) as text to copy
// into a ticket, or as a CSV file to attach to one.
//
// API
//   rows: a list of rows, each a list of cells; a cell is a string, a number as
//   the reader keeps it ({ value, raw }: its own digits), a plain number, or
//   undefined/null (an empty cell). The first row is usually the header.
//   A text cell is taken as the page shows it: its invisible format characters
//   (direction overrides, zero-width characters, line separators) as the
//   escapes the page shows ("\u202E"), so that a ticket reads as the page does.
//
//   tableAsText(rows) -> cells separated by a tab, every row ended by "\n". A
//     tab, line break (CR LF, CR, LF) or other control character
//     inside a cell becomes one blank, so that each row stays one line and each
//     cell one column. A text cell that could be a formula gets the "'" the CSV
//     gives it: text pasted into a spreadsheet is read as the CSV is.
//   tableAsCsv(rows) -> RFC 4180 text: every record ended by CR LF; a field
//     holding a comma, a double quote, CR or LF is put in double quotes, with
//     each double quote doubled; every character is kept (double-byte and all)
//     but a NUL, which both tables write as the escape "\u0000" the page shows.
//     A text cell that starts with "=", "+", "-", "@", a tab or CR gets a "'"
//     before it (and is quoted): a spreadsheet would take such a name from
//     the customer's machine for a formula and run it. Number cells are never
//     changed, so "-1" stays a number.
//   csvFileBytes(rows) -> the CSV as UTF-8 bytes (Uint8Array) behind a byte-order
//     mark, as spreadsheet programs need to read UTF-8 rather than the local
//     code page; a lone surrogate of a broken name becomes U+FFFD.
//   csvTextFileBytes(csv) -> CSV text made by tableAsCsv as those file bytes

const { isNum } = require("./report_values.js");
const { visibleParts, partsText } = require("./visible.js");

function cellText(cell) {
  if (cell === undefined || cell === null) return "";
  if (isNum(cell)) return cell.raw;
  // A NUL as the page shows it, an escape: a database's import would end the text at it.
  return typeof cell === "string" ? partsText(visibleParts(cell, false)).replace(/\u0000/g, "\\u0000") : String(cell);
}

// A text cell that a spreadsheet would take for a formula, behind a "'".
function guardedText(cell) {
  const t = cellText(cell);
  return typeof cell === "string" && /^[=+\-@\t\r]/.test(t) ? "'" + t : t;
}

function tableAsText(rows) {
  return rows.map((row) => row.map((cell) => guardedText(cell).replace(/\r\n|[\x00-\x1f\x7f-\x9f\u2028\u2029]/g, " ")).join("\t") + "\n").join("");
}

function csvField(cell) {
  const t = guardedText(cell);
  return /[",\r\n]/.test(t) || t !== cellText(cell) ? "\"" + t.replace(/"/g, "\"\"") + "\"" : t;
}

function tableAsCsv(rows) {
  return rows.map((row) => row.map(csvField).join(",") + "\r\n").join("");
}

function csvFileBytes(rows) {
  return csvTextFileBytes(tableAsCsv(rows));
}
function csvTextFileBytes(csv) {
  return new TextEncoder().encode("\uFEFF" + csv);
}

module.exports = { tableAsText, tableAsCsv, csvFileBytes, csvTextFileBytes };
