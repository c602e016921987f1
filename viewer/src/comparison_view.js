"use strict";
// The comparison of the report shown (the newer) with an earlier one, as the
// page shows it: first what identifies the machine and its configuration,
// then the moving figures, folded (compare.js finds the changes).
//
// API
//   comparisonCard(oldReport, newReport, oldSource, newSource, tables, cuts) -> the "comparison" section;
//     cuts: { old, new }, what shortened.js says each report lost for length, or undefined

const { el, kit } = require("./elements.js");
const { isObj } = require("./report_values.js");
const compare = require("./compare.js");
const redacted = require("./redacted.js");
const { tableTools } = require("./table_tools.js");
const shortened = require("./shortened.js");

const GROUP_TITLES = { facts: "The machine and its configuration", moving: "Figures that move between any two calls" };

function stepNodes(k, s) {
  return [s.what + " ", s.name === undefined ? el("span", { "class": "empty" }, "(no name)") : k.quoted(s.name),
          s.sameNamed > 1 && s.occurrence !== undefined ? " #" + s.occurrence : ""];
}
function changeValue(k, v) {
  if (v === undefined) return el("span", { "class": "empty" }, "\u2014");
  if (typeof v === "number") return String(v);
  if (isObj(v) || Array.isArray(v)) {
    const summary = compare.summaryText(v);
    return summary ? k.value(summary) : el("span", { "class": "muted" }, "(present)");
  }
  return k.fact(v);
}
// `kits`: the element kits of the earlier and this report; a name of the
// Where column may come from either, so it is marked when both are marked.
function changesTable(changes, id, kits) {
  const tbody = el("tbody");
  changes.forEach((c) => {
    const where = [kits.both.value(c.section)];
    c.item.forEach((s) => where.push(" \u203a ", stepNodes(kits.both, s)));
    tbody.appendChild(el("tr", { "class": "change " + c.kind },
      el("td", null, where), el("td", { "class": "mono" }, c.key === undefined ? "" : c.key), el("td", null, c.kind),
      el("td", { "class": "old" }, changeValue(kits.old, c.old)), el("td", { "class": "new" }, changeValue(kits.new, c.new))));
  });
  return el("table", { id: id }, el("thead", null, el("tr", null, el("th", null, "Where"), el("th", null, "Member"), el("th", null, "Change"),
    el("th", null, "Earlier report"), el("th", null, "This report"))), tbody);
}

function comparisonCard(oldReport, newReport, oldSource, newSource, tables, cuts) {
  const cut = shortened.withoutLeftOut(compare.compareReports(oldReport, newReport), cuts && cuts.old, cuts && cuts.new);
  const result = cut.result;
  const marks = { old: redacted.isRedacted(oldReport), new: redacted.isRedacted(newReport) };
  const kits = { old: kit(marks.old), new: kit(marks.new), both: kit(marks.old && marks.new) };
  const plain = kit(false);
  const c = plain.card("Comparison", undefined, "comparison");
  c.appendChild(el("div", { "class": "muted" }, "This report (", plain.value(newSource), ") against the earlier report (", plain.value(oldSource), ")."));
  const sections = el("div", { id: "comparison-sections" });
  if (result.onlyInOld.length) sections.appendChild(el("div", null, "Only in the earlier report: " + result.onlyInOld.join(", ")));
  if (result.onlyInNew.length) sections.appendChild(el("div", null, "Only in this report: " + result.onlyInNew.join(", ")));
  if (!result.onlyInOld.length && !result.onlyInNew.length) sections.appendChild(el("div", { "class": "muted" }, "Both reports have the same sections."));
  if (cut.hidden) {
    sections.appendChild(el("div", { id: "comparison-shortened" }, cut.hidden + " differences in shortened lists (processes, device names, addresses, adapters, audio devices, display adapters or device classes) are not listed: " +
      "a shortened list (the report was too long for the result buffer) explains them."));
  }
  c.appendChild(sections);
  const facts = el("div", { id: "comparison-facts" }, el("h3", null, GROUP_TITLES.facts + " (" + result.facts.length + " changes)"));
  facts.appendChild(result.facts.length ? changesTable(result.facts, "facts-table", kits)
    : el("div", { "class": "empty" }, "No change in the machine and its configuration."));
  c.appendChild(facts);
  const moving = el("details", { id: "comparison-moving" }, el("summary", null, GROUP_TITLES.moving + " (" + result.moving.length + " changes)"));
  moving.appendChild(result.moving.length ? changesTable(result.moving, "moving-table", kits) : el("div", { "class": "empty" }, "None."));
  c.appendChild(moving);
  c.appendChild(tableTools(tables, "comparison", () =>
    [["group", "change"]].concat(result.facts.concat(result.moving).map((ch) => [ch.group, compare.changeText(ch)]))));
  return c;
}

module.exports = { comparisonCard };
