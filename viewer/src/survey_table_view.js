"use strict";
// The survey's table on the page: its header (sticky, a click sorts), the
// column chooser, and the window of lines in view, drawn again as the table
// scrolls. A line is a report's row (one line of text, two when it names its
// machine's reports) or a group's heading; no cell wraps: a long value is cut
// with its whole text on hover (the copy and the CSV keep it whole). The
// choose, file and computer columns stay in view while the rest scrolls sideways.
//
// API
//   createSurveyTable(view, actions) -> { node (the scroll box with the table),
//     chooser (the column chooser's element), show(lines, groupTitle), fit()
//     (the box's height to the window's), redraw() (the header and the window again) }
//     view: the survey's view state (survey_grid.newViewState), read when drawing
//     actions: { sortBy(key), open(row), chosen() (the choice changed) }
//     lines: survey_grid.gridLines(...).lines; groupTitle(group) -> the heading's nodes

const { el, kit } = require("./elements.js");
const { COLUMNS } = require("./survey_columns.js");
const { lineOffsets, windowOf } = require("./survey_grid.js");
const visible = require("./visible.js");

const plain = kit(false), marked = kit(true);
const CELL_MAX = 160;      // characters of a cell put on the page (the hover and the CSV keep all)
const LINE_PX = 16;        // a line of text in a row (the page's style says the same)
const PAD_PX = 7;          // a row's padding and border
const MARGIN_PX = 600;     // drawn beyond the window on each side, so a scroll shows rows at once
const WHERE_SHOWN = 3;     // places a filter matched that a row names
const FROZEN = ["file", "computer"];   // besides the choice: the columns that say which machine

function createSurveyTable(view, actions) {
  const table = el("table", { id: "survey-table" }, el("thead"), el("tbody"));
  const box = el("div", { "class": "survey-scroll", id: "survey-scroll" }, table);
  const list = el("div", { "class": "column-list" });
  const summary = el("summary", null, "Columns");
  const chooser = el("details", { "class": "column-chooser", id: "survey-columns" }, summary, list);
  // Escape closes the list over the table and leaves the focus where it opened.
  chooser.addEventListener("keydown", (e) => {
    if (e.key !== "Escape" || !chooser.open) return;
    chooser.open = false;
    summary.focus();
  });
  let lines = [], offsets = [0], titleOf = () => "", drawn = null;

  COLUMNS.forEach((c) => {
    if (FROZEN.indexOf(c.key) >= 0) return;
    const box = el("input", { type: "checkbox", "data-column": c.key, checked: "" });
    box.addEventListener("change", () => {
      if (box.checked) view.hidden.delete(c.key); else view.hidden.add(c.key);
      redraw();
    });
    list.appendChild(el("label", null, box, " " + c.title));
  });

  function shownColumns() { return COLUMNS.filter((c) => !view.hidden.has(c.key)); }

  function headRow() {
    const tr = el("tr", null, el("th", { "class": "frozen choose" }, "Choose"));
    shownColumns().forEach((c) => {
      const b = el("button", { type: "button", "data-sort": c.key }, c.title);
      b.classList.toggle("active", c.key === view.sort.key);
      b.setAttribute("aria-sort", c.key !== view.sort.key ? "none" : view.sort.descending ? "descending" : "ascending");
      b.addEventListener("click", () => actions.sortBy(c.key));
      tr.appendChild(el("th", { "class": "col-" + c.key + (FROZEN.indexOf(c.key) >= 0 ? " frozen" : "") }, b));
    });
    tr.appendChild(el("th", { id: "survey-where-head", "class": "where" }, "Where the filter matched"));
    return tr;
  }

  // A cell: the text isolated, its invisible characters marked, cut when long; the whole text on hover.
  function cell(c, text, node) {
    const attrs = { "class": "col-" + c.key + (FROZEN.indexOf(c.key) >= 0 ? " frozen" : "") + (c.key === "failures" && text ? " failure-cell" : "") };
    if (text !== "") attrs.title = visible.hoverText(text);
    if (node) return el("td", attrs, node);
    const q = visible.quotedName(text, CELL_MAX);
    return el("td", attrs, plain.value(q.head), q.cut ? el("span", { "class": "muted" }, "\u2026 (" + q.length + " characters)") : null);
  }

  function rowNode(line) {
    const row = line.row, rank = line.rank;
    const choose = el("input", { type: "checkbox", "data-id": String(row.id), title: "choose two to compare" });
    if (view.chosen.has(row.id)) choose.checked = true;
    choose.addEventListener("change", () => {
      if (choose.checked) view.chosen.add(row.id); else view.chosen.delete(row.id);
      actions.chosen();
    });
    const tr = el("tr", { "data-id": String(row.id), "class": "h" + line.height + (rank && rank.index > 0 ? " older" : "") },
      el("td", { "class": "frozen choose" }, choose));
    shownColumns().forEach((c) => {
      const t = c.text(row);
      if (c.key === "file") {
        const open = el("button", { type: "button", "class": "open", title: visible.hoverText(t) }, plain.value(visible.quotedName(t, CELL_MAX).head));
        open.addEventListener("click", () => actions.open(row));
        tr.appendChild(cell(c, t, [open, rank && rank.count > 1
          ? el("div", { "class": "muted machine-rank" }, rank.index === 0 ? rank.count + " reports of this machine, newest first" : "older report " + (rank.index + 1) + " of " + rank.count)
          : null]));
      } else if ((c.key === "computer" || c.key === "user") && row.redacted) {
        tr.appendChild(cell(c, t, marked.value(visible.quotedName(t, CELL_MAX).head)));
      } else tr.appendChild(cell(c, t));
    });
    const where = line.where;
    tr.appendChild(el("td", { "class": "where", title: where && where.length ? visible.hoverText(where.map((w) => w[0] + " " + w[1]).join("; ")) : null },
      where && where.length ? whereNodes(where) : null));
    return tr;
  }

  function whereNodes(where) {
    const shown = where.slice(0, WHERE_SHOWN).map((w, i) => [i ? "; " : "", w[0] + " ", plain.quoted(w[1])]);
    return [shown, where.length > WHERE_SHOWN ? " and " + (where.length - WHERE_SHOWN) + " more" : ""];
  }

  function groupNode(line) {
    return el("tr", { "class": "group-head h1" }, el("th", { colspan: String(shownColumns().length + 2) }, el("span", { "class": "group-title" }, titleOf(line.group))));
  }

  function spacer(px) {
    const tr = el("tr", { "class": "spacer", "aria-hidden": "true" }, el("td", { colspan: String(shownColumns().length + 2) }));
    tr.firstChild.style.height = px + "px";
    return tr;
  }

  // The lines that meet the box's view (and a margin), between two spacers of the others' height.
  function draw(force) {
    const w = windowOf(offsets, box.scrollTop, box.clientHeight || 800, MARGIN_PX);
    if (!force && drawn && drawn.first === w.first && drawn.last === w.last) return;
    drawn = w;
    const body = el("tbody");
    if (offsets[w.first] > 0) body.appendChild(spacer(offsets[w.first]));
    for (let i = w.first; i < w.last; i++) body.appendChild(lines[i].kind === "group" ? groupNode(lines[i]) : rowNode(lines[i]));
    if (offsets[lines.length] - offsets[w.last] > 0) body.appendChild(spacer(offsets[lines.length] - offsets[w.last]));
    table.replaceChild(body, table.tBodies[0]);
  }

  function redraw() {
    table.tHead.replaceChildren(headRow());
    table.classList.toggle("filtered", view.query.trim() !== "");
    draw(true);
  }

  function show(newLines, groupTitle) {
    lines = newLines;
    titleOf = groupTitle;
    offsets = lineOffsets(lines, LINE_PX, PAD_PX);
    redraw();
  }

  // The box fills the window below its top, so that its header stays in view as its rows scroll.
  function fit() {
    const top = box.getBoundingClientRect().top + window.scrollY;
    box.style.height = Math.max(240, window.innerHeight - Math.max(0, top - window.scrollY) - 8) + "px";
    draw(false);
  }

  box.addEventListener("scroll", () => draw(false), { passive: true });
  window.addEventListener("resize", fit);
  return { node: box, chooser: chooser, show: show, fit: fit, redraw: redraw };
}

module.exports = { createSurveyTable, LINE_PX, PAD_PX };
