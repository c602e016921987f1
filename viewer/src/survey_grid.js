"use strict";
// What the survey table shows, without a page: the view's state (one object
// the page owns), the lines of the table for a survey's rows (its order, its
// filter, its groups, each line's height in text lines), and the window of
// lines in view. The table on the page draws only that window, so sorting,
// filtering and grouping cost the rows' data, never the browser's layout.
//
// API
//   newViewState() -> { sort: { key, descending }, query, groupBy, machines,
//     chosen: Set of row ids, hidden: Set of column keys the chooser took away }
//   shownRows(rows, view) -> [{ row, where, rank }] filtered, sorted and, with
//     view.machines, each machine's reports after its first, newest first
//     (rank: { index, count } within the machine)
//   gridLines(rows, view) -> { lines, groups, machines }
//     lines: [{ kind: "group", group } | { kind: "row", row, where, rank }], each
//       with `height` in text lines (a row naming its machine's reports: 2)
//     groups: survey_group.groupBy's groups when grouped, else null
//     machines: how many machines the shown rows are
//   lineOffsets(lines, linePx, padPx) -> [top of each line, then the total] in px
//   windowOf(offsets, top, height, margin) -> { first, last } the lines (last
//     excluded) that meet [top - margin, top + height + margin)

const { machineGroups, machineKey, groupBy } = require("./survey_group.js");
const { filterRows, sortRows } = require("./survey_filter.js");

function newViewState() {
  return { sort: { key: "order", descending: false }, query: "", groupBy: "", machines: true, chosen: new Set(), hidden: new Set() };
}

function shownRows(rows, view) {
  let found = filterRows(rows, view.query);
  if (view.sort.key !== "order") {
    const where = new Map(found.map((f) => [f.row, f.where]));
    found = sortRows(found.map((f) => f.row), view.sort.key, view.sort.descending).map((r) => ({ row: r, where: where.get(r) }));
  }
  if (!view.machines) return found.map((f) => ({ row: f.row, where: f.where, rank: null }));
  // One machine's reports follow its first in the order above, newest first.
  const where = new Map(found.map((f) => [f.row, f.where])), out = [];
  machineGroups(found.map((f) => f.row)).forEach((g) => g.rows.forEach((r, i) =>
    out.push({ row: r, where: where.get(r), rank: { index: i, count: g.rows.length } })));
  return out;
}

function rowLine(x) {
  return { kind: "row", row: x.row, where: x.where, rank: x.rank, height: x.rank && x.rank.count > 1 ? 2 : 1 };
}

function gridLines(rows, view) {
  const shown = shownRows(rows, view), lines = [];
  let groups = null;
  if (view.groupBy) {
    groups = groupBy(shown.map((x) => x.row), view.groupBy);
    const of = new Map(shown.map((x) => [x.row, x]));
    groups.forEach((g) => {
      lines.push({ kind: "group", group: g, height: 1 });
      g.rows.forEach((r) => lines.push(rowLine(of.get(r))));
    });
  } else shown.forEach((x) => lines.push(rowLine(x)));
  return { lines: lines, groups: groups, machines: new Set(shown.map((x) => machineKey(x.row))).size };
}

function lineOffsets(lines, linePx, padPx) {
  const out = new Array(lines.length + 1);
  let at = 0;
  for (let i = 0; i < lines.length; i++) {
    out[i] = at;
    at += lines[i].height * linePx + padPx;
  }
  out[lines.length] = at;
  return out;
}

// The first line whose bottom lies below `y` (binary search over the tops).
function lineAt(offsets, y) {
  let lo = 0, hi = offsets.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid + 1] <= y) lo = mid + 1; else hi = mid;
  }
  return lo;
}

function windowOf(offsets, top, height, margin) {
  const count = offsets.length - 1;
  if (count <= 0) return { first: 0, last: 0 };
  const first = lineAt(offsets, Math.max(0, top - margin)), end = top + height + margin;
  let last = lineAt(offsets, end);
  if (offsets[last] < end) last++;
  if (last > count) last = count;
  return { first: Math.min(first, last), last: last };
}

module.exports = { newViewState, shownRows, gridLines, lineOffsets, windowOf };
