"use strict";
// The filter of the page: which processes, device classes and devices of a
// report a search text finds.
//
// API
//   findInReport(report, query) -> {
//     query:     the search text as used (blanks around it removed)
//     processes: [{ index, name }]      processes whose "name" holds the text,
//                                       index in "process"/"process"/"info"
//     classes:   [{ index, matched, devices: [{ index, name }] }]
//                a class is listed when its "class", "desc" or "guid" holds the
//                text (matched true) or when one of its devices does (matched
//                false); devices lists the devices whose names hold the text
//     count:     { processes, classes, devices }   how many of each were found
//   }
//   A text holds the query when it does ignoring case (both lowered with
//   toLowerCase, the same in every locale). An empty query finds everything:
//   every process, every class (matched true) with all its devices. A name
//   that is not a text (missing, a number) is searched as its shown text, or
//   as "" when missing.

const { get, list, shown } = require("./report_values.js");

function textOf(v) {
  const t = shown(v);
  return t === undefined ? "" : t;
}

function findInReport(report, query) {
  const q = String(query === undefined || query === null ? "" : query).trim();
  const needle = q.toLowerCase();
  const holds = (v) => textOf(v).toLowerCase().indexOf(needle) >= 0;
  const processes = [];
  list(get(report, "process", "process", "info")).forEach((p, i) => {
    const name = get(p, "name");
    if (holds(name)) processes.push({ index: i, name: name });
  });
  const classes = [];
  let devices = 0;
  list(get(report, "devices")).forEach((c, i) => {
    const matched = holds(get(c, "class")) || holds(get(c, "desc")) || holds(get(c, "guid"));
    const found = [];
    list(get(c, "list")).forEach((d, j) => { if (holds(d)) found.push({ index: j, name: d }); });
    if (matched || found.length) {
      classes.push({ index: i, matched: matched, devices: found });
      devices += found.length;
    }
  });
  return { query: q, processes: processes, classes: classes, count: { processes: processes.length, classes: classes.length, devices: devices } };
}

module.exports = { findInReport };
