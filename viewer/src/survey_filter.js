"use strict";
// The survey's filter and sort.
//
// API
//   matchRow(row, query) -> [[where, text]] where the query was found: every
//     name in the report (a process, a device, an adapter, a class, a disk) and
//     the row's file, computer, user, Windows name and processor; [] when
//     nowhere. Found ignoring case (both lowered with toLowerCase).
//   filterRows(rows, query) -> [{ row, where }] the rows that hold the query (every
//     row, with where [], for an empty query)
//   sortRows(rows, key, descending) -> a sorted copy: texts by the collator
//     (A to Z), figures by value; an empty text or a missing figure goes last
//     either way; rows of the same value keep their order

const { column } = require("./survey_columns.js");

const FIELDS = [["file", "path"], ["computer", "computer"], ["user", "user"], ["Windows", "windows"], ["processor", "cpu"]];
const collate = new Intl.Collator(undefined, { sensitivity: "base", numeric: true }).compare;

function matchRow(row, query) {
  const needle = String(query).trim().toLowerCase();
  if (needle === "") return [];
  const where = [];
  FIELDS.forEach((f) => { if (row[f[1]].toLowerCase().indexOf(needle) >= 0) where.push([f[0], row[f[1]]]); });
  // One look at all the names at once; each name only when one holds it.
  if (row.namesLowered !== undefined && needle.indexOf("\u0000") < 0 && row.namesLowered.indexOf(needle) < 0) return where;
  row.names.forEach((n) => { if (n[1].toLowerCase().indexOf(needle) >= 0) where.push(n); });
  return where;
}

function filterRows(rows, query) {
  if (String(query).trim() === "") return rows.map((r) => ({ row: r, where: [] }));
  const out = [];
  rows.forEach((r) => {
    const where = matchRow(r, query);
    if (where.length) out.push({ row: r, where: where });
  });
  return out;
}

function sortRows(rows, key, descending) {
  const c = column(key), sign = descending ? -1 : 1;
  const keyed = rows.map((r, i) => ({ r: r, i: i, v: c.order ? c.order(r) : c.text(r) }));
  const missing = (v) => (typeof v === "number" ? isNaN(v) : v === "");
  keyed.sort((a, b) => {
    const ma = missing(a.v), mb = missing(b.v);
    if (ma || mb) return ma === mb ? a.i - b.i : ma ? 1 : -1;
    const d = typeof a.v === "number" ? a.v - b.v : collate(a.v, b.v);
    return d ? sign * d : a.i - b.i;
  });
  return keyed.map((k) => k.r);
}

module.exports = { matchRow, filterRows, sortRows };
