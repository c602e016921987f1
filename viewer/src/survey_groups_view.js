"use strict";
// The survey's groups on the page: a group's heading in the table, the
// counts of the groups above it, and the "Group by" choice with the device
// classes the survey's reports hold.
//
// API
//   groupTitle(by, group) -> the heading's nodes of a group of survey_group.groupBy
//     (by: the view's groupBy)
//   groupCounts(groups) -> the table of each group's reports and machines
//   offerClasses(select, rows) the device classes of `rows` as choices of the
//     select element (the CLASS_CHOICES held by the most reports; the rest counted)

const { el, kit } = require("./elements.js");
const visible = require("./visible.js");

const plain = kit(false), value = plain.value;
const CLASS_CHOICES = 300; // device classes the group choice offers
const CELL_MAX = 160;

function groupTitle(by, g) {
  // The class name is the report's text: quoted as every name is (isolated, marked, cut).
  const what = by.indexOf("class:") === 0 ? ["device class ", plain.quoted(by.slice(6)), " "] : "";
  return [what, g.value === "" ? el("span", { "class": "empty" }, "(none)") : value(visible.quotedName(g.value, CELL_MAX).head),
          el("span", { "class": "muted" }, " \u2014 " + g.rows.length + " reports, " + g.machines + " machines")];
}

function groupCounts(groups) {
  return el("table", { id: "survey-group-counts", "class": "group-counts" },
    el("thead", null, el("tr", null, el("th", null, "Value"), el("th", { "class": "num" }, "Reports"), el("th", { "class": "num" }, "Machines"))),
    el("tbody", null, groups.map((g) => el("tr", null, el("td", null, value(visible.quotedName(g.value, CELL_MAX).head)),
                                             el("td", { "class": "num" }, String(g.rows.length)), el("td", { "class": "num" }, String(g.machines))))));
}

// Far more choices than a machine has classes, so that a crafted report of a
// million classes costs the page nothing.
function offerClasses(select, rows) {
  const reports = new Map();
  rows.forEach((r) => new Set(r.classes).forEach((c) => reports.set(c, (reports.get(c) || 0) + 1)));
  const offered = Array.from(reports.keys()).sort((a, b) => reports.get(b) - reports.get(a) || (a < b ? -1 : a > b ? 1 : 0))
    .slice(0, CLASS_CHOICES).sort();
  const chosen = select.value;
  Array.prototype.slice.call(select.options).forEach((o) => { if (o.value.indexOf("class:") === 0 || o.disabled) o.remove(); });
  offered.forEach((c) => select.appendChild(el("option", { value: "class:" + c }, "Device class " + visible.quotedText(c, 60) + " present or absent")));
  if (reports.size > offered.length) {
    select.appendChild(el("option", { disabled: "" }, (reports.size - offered.length) + " more device classes (held by fewer reports) not offered"));
  }
  if (chosen.indexOf("class:") === 0 && reports.has(chosen.slice(6)) && offered.indexOf(chosen.slice(6)) < 0) {
    select.appendChild(el("option", { value: chosen }, "Device class " + visible.quotedText(chosen.slice(6), 60) + " present or absent"));
  }
  select.value = chosen;
}

module.exports = { groupTitle, groupCounts, offerClasses };
