"use strict";
// One report on the page: its sections in order, the comparison when an
// earlier report is loaded, the Find box over processes and device classes,
// and the message box over the page.
//
// API
//   showReport(view, report, logInfo, logSource, onChoose, comparison, sort) -> page
//     fills `view`; comparison is { report, source, ownSource } or null; sort the
//     process table's order to start with. page = { report, tables, processes, kit, find(query) }:
//     tables the rows of each table by name (table_tools.js), processes the ProcessTable,
//     kit the report's element kit
//   showLogOnly(view, logInfo, logSource, onChoose) the log's card without a report
//   setMessage(kind, title, notes, k) the message over the page (kind null hides it);
//     notes are notes of shape.js or strings, their names quoted by kit k
//   plainKit: the kit of texts that are no report's (never marked)

const { el, kit } = require("./elements.js");
const find = require("./find.js");
const redacted = require("./redacted.js");
const sections = require("./sections.js");
const { ProcessTable } = require("./process_table.js");
const { comparisonCard } = require("./comparison_view.js");

const plainKit = kit(false);
const NOTES_SHOWN = 40;

function setMessage(kind, title, notes, k) {
  const box = document.getElementById("message");
  box.replaceChildren();
  if (!kind) { box.hidden = true; return; }
  box.hidden = false;
  box.className = "message " + kind;
  box.appendChild(el("strong", null, title));
  if (notes && notes.length) {
    const items = notes.slice(0, NOTES_SHOWN).map((n) => el("li", null, (k || plainKit).noteNode(n)));
    if (notes.length > NOTES_SHOWN) items.push(el("li", null, "\u2026 and " + (notes.length - NOTES_SHOWN) + " more"));
    box.appendChild(el("ul", null, items));
  }
}

function findBox(page) {
  const input = el("input", { type: "search", id: "find", placeholder: "process, device or device class", size: "32" });
  const count = el("span", { id: "find-count", "class": "muted" });
  input.addEventListener("input", () => page.find(input.value));
  return el("div", { "class": "find" }, el("label", null, "Find: ", input), " ", count);
}

// Shows only the processes, device classes and devices whose names hold the text.
function applyFind(page, query) {
  const found = find.findInReport(page.report, query), all = found.query === "";
  if (page.processes.card) page.processes.filter(all ? null : new Set(found.processes.map((p) => p.index)));
  const classes = Object.create(null);
  found.classes.forEach((f) => { classes[f.index] = f; });
  document.querySelectorAll("#devices details.devclass").forEach((d) => {
    const f = classes[d.getAttribute("data-index")];
    d.hidden = !f;
    if (!f) return;
    const devices = new Set(f.devices.map((x) => x.index));
    d.querySelectorAll("li.device").forEach((li) => {
      li.hidden = !all && !f.matched && !devices.has(Number(li.getAttribute("data-index")));
    });
    d.open = !all && (f.devices.length > 0 || f.matched);
  });
  document.getElementById("find-count").textContent = all ? "" :
    found.count.processes + " processes, " + found.count.classes + " device classes and " + found.count.devices + " devices match.";
}

function showReport(view, report, logInfo, logSource, onChoose, comparison, sort) {
  const marking = redacted.isRedacted(report);
  const k = kit(marking);
  const page = { report: report, tables: Object.create(null), processes: null, kit: k };
  page.find = (query) => applyFind(page, query);
  page.processes = new ProcessTable(report, logInfo, k, page.tables, sort);
  if (marking) view.appendChild(sections.redactedNote());
  const cards = [sections.overview(k, report, logInfo, findBox(page), sections.logChooser(logInfo, onChoose)),
    sections.machine(k, report), sections.memory(k, report, logInfo), sections.disks(k, report, page.tables),
    sections.network(k, report, page.tables, logInfo), sections.media(k, report, logInfo, page.tables), sections.devices(k, report, page.tables, logInfo),
    page.processes.card, sections.logCard(logInfo, logSource, null)];
  cards.forEach((c) => { if (c) view.appendChild(c); });
  if (comparison) {
    view.insertBefore(comparisonCard(comparison.report, report, comparison.source, comparison.ownSource, page.tables, comparison.cuts),
                      view.children[marking ? 2 : 1] || null);
  }
  return page;
}

function showLogOnly(logInfo, logSource, onChoose) {
  return sections.logCard(logInfo, logSource, sections.logChooser(logInfo, onChoose));
}

module.exports = { showReport, showLogOnly, setMessage, plainKit };
