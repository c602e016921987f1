"use strict";
// The survey on the page: many files or a folder read one at a time (the
// page answers between them), one row a report, sort, filter, group, and
// from a row to the page's view of one report or of two compared. The
// survey keeps its rows and the files' handles, never the reports' trees:
// a report is read again from its file when it is opened or tabled.
//
// API
//   createSurvey(page) -> the survey of the page, which main.js keeps in its state:
//     { takesDrop(dataTransfer) (true when the drop is the survey's), leave() (the
//       usual view is shown: the survey waits behind "Back to the survey"),
//       readAll(files), api (the console's functions, README) }
//     page: the page's entry points { readBytes(file) -> promise of bytes,
//       open(report, earlier) } (main.js)

const { el, append, kit } = require("./elements.js");
const { tableTools } = require("./table_tools.js");
const { setMessage } = require("./report_page.js");
const surveySet = require("./survey_set.js");
const { COLUMNS } = require("./survey_columns.js");
const { machineGroups, machineKey, newestFirst, GROUP_BY, groupBy } = require("./survey_group.js");
const { filterRows, sortRows } = require("./survey_filter.js");
const { surveyTable, groupedSurveyTable, TABLES, newTableSet, addReport } = require("./survey_tables.js");
const { csvTextFileBytes } = require("./table_text.js");
const surveyRead = require("./survey_read.js");
const read = require("./read.js");
const visible = require("./visible.js");
const { fromInput, fromDrop } = require("./survey_files.js");

const plain = kit(false), marked = kit(true);
const value = plain.value;
const CELL_MAX = 160;      // characters of a cell shown before it is cut (the CSV keeps all)
const SLICE_MS = 12;       // work between two turns of the page's event loop
const WHERE_SHOWN = 3;     // places a filter matched that a row names
const READ_AHEAD = 8;      // files being read at once
const LIVE_ROWS = 100;     // rows shown while files are still read (a growing table is laid out again each slice)
const ROWS_A_SLICE = 150;  // rows put on the page between two turns of the event loop
const CLASS_CHOICES = 300; // device classes the group choice offers

function createSurvey(page) {
  const state = { survey: null, sort: { key: "order", descending: false }, query: "", groupBy: "", machines: true,
                  chosen: new Set(), timings: {}, reading: null, rendering: null };
  const tables = Object.create(null);   // the survey's table for "Copy as text" and "Save as CSV"

  function box() { return document.getElementById("survey-view"); }
  // One turn of the event loop (a message, which no timer clamp delays), so that the page answers between slices.
  function turn() {
    return new Promise((done) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => { channel.port1.close(); done(); };
      channel.port2.postMessage(null);
    });
  }

  // ---------------------------------------------------------------- reading

  // files: [{ path, file }] (a File or Blob each). Reads them in order, a few
  // reads ahead, one slice of work at a time; the first rows are shown as they
  // come, the whole table once every file is read and the logs are paired.
  async function readAll(files) {
    const survey = surveySet.newSurvey(), started = performance.now();
    const run = {};
    state.reading = run;
    state.survey = survey;
    // A new survey starts as the page does: in the order read, nothing filtered or grouped.
    Object.assign(state, { chosen: new Set(), sort: { key: "order", descending: false }, query: "", groupBy: "", machines: true });
    state.timings = { files: files.length, reading: 0, summing: 0 };
    showSurvey();
    layout(files.length);
    const ahead = [];
    function readAhead(i) {
      const f = files[i];
      if (surveyRead.refusal(f.path, f.file.size)) return Promise.resolve(null);
      return page.readBytes(f.file).then((bytes) => bytes, () => undefined);
    }
    for (let i = 0; i < Math.min(READ_AHEAD, files.length); i++) ahead.push(readAhead(i));
    let sliceStart = performance.now();
    for (let i = 0; i < files.length; i++) {
      const f = files[i], entry = { path: f.path, time: f.file.lastModified || 0, size: f.file.size, ref: f.file };
      const t0 = performance.now();
      const bytes = await ahead[i];
      ahead[i] = null;
      if (i + READ_AHEAD < files.length) ahead.push(readAhead(i + READ_AHEAD));
      if (state.reading !== run) return;   // another survey was started
      const t1 = performance.now();
      state.timings.reading += t1 - t0;
      let kind;
      try {
        if (bytes === undefined) throw new Error("the file could not be read");
        kind = surveySet.addFile(survey, entry, bytes);
      } catch (e) {
        // A fault on one file costs that file only.
        survey.others.push({ path: f.path, reason: "The file could not be read or summed up: " + (e && e.message ? e.message : String(e)), notes: [] });
        kind = "other";
      }
      state.timings.summing += performance.now() - t1;
      if (kind === "report") {
        appendRow(survey.rows[survey.rows.length - 1]);
        if (state.timings.firstRow === undefined) state.timings.firstRow = performance.now() - started;
      }
      if (performance.now() - sliceStart > SLICE_MS || i === files.length - 1) {
        progress(i + 1, files.length);
        await turn();
        sliceStart = performance.now();
      }
    }
    if (state.reading !== run) return;
    state.timings.read = performance.now() - started;
    surveySet.finish(survey);
    state.reading = null;
    state.timings.paired = performance.now() - started;
    progress(files.length, files.length);
    await refresh();
    if (state.survey === survey) state.timings.wholeTable = performance.now() - started;
  }

  function progress(done, all) {
    const s = state.survey;
    document.getElementById("survey-progress").textContent = (done < all || state.reading ? "Reading: " : "Read ") + done + " of " + all + " files: " +
      s.rows.length + " reports, " + s.logs.length + " logs, " + s.others.length + " not reports.";
  }

  // ---------------------------------------------------------------- layout

  function layout(count) {
    const groupChoice = el("select", { id: "survey-group" }, el("option", { value: "" }, "(nothing)"),
      GROUP_BY.map((g) => el("option", { value: g.key }, g.title)));
    groupChoice.addEventListener("change", () => { state.groupBy = groupChoice.value; refresh(); });
    const find = el("input", { type: "search", id: "survey-find", placeholder: "process, device, adapter, class", size: "32" });
    find.addEventListener("input", () => { state.query = find.value; refresh(); });
    const machines = el("input", { type: "checkbox", id: "survey-machines", checked: "" });
    machines.addEventListener("change", () => { state.machines = machines.checked; refresh(); });
    const compare = el("button", { type: "button", id: "survey-compare", disabled: "" }, "Compare the two chosen");
    compare.addEventListener("click", compareChosen);
    const makeButton = el("button", { type: "button", id: "survey-make-tables" }, "Make the tables keyed by report");
    makeButton.addEventListener("click", () => { makeTables().catch((e) => { tablesStatus("The tables could not be made: " + e.message); }); });
    box().replaceChildren(
      el("section", { "class": "card", id: "survey" },
        el("h2", null, "Survey of many reports ", el("span", { "class": "count", id: "survey-count" }, "(" + count + " files)")),
        el("div", { id: "survey-progress", "class": "muted", role: "status" }),
        el("div", { "class": "survey-tools" },
          el("label", null, "Filter: ", find), " ", el("span", { id: "survey-find-count", "class": "muted" }), " \u00b7 ",
          el("label", null, "Group by ", groupChoice), " \u00b7 ",
          el("label", null, machines, " one machine's reports together, newest first"), " \u00b7 ", compare),
        el("div", { id: "survey-groups" }),
        el("div", { "class": "survey-scroll" }, el("table", { id: "survey-table" }, el("thead", null, headRow()), el("tbody"))),
        tableTools(tables, "survey", takenTable),
        el("div", { "class": "table-tools" }, makeButton, " ", el("span", { id: "survey-tables", "class": "muted" }))),
      el("section", { "class": "card", id: "survey-others" }));
    updateGroupChoice();
  }

  function headRow() {
    const tr = el("tr", null, el("th", null, "Choose"));
    COLUMNS.forEach((c) => {
      const b = el("button", { type: "button", "data-sort": c.key }, c.title);
      b.addEventListener("click", () => sortBy(c.key));
      tr.appendChild(el("th", null, b));
    });
    tr.appendChild(el("th", { id: "survey-where-head" }, "Where the filter matched"));
    return tr;
  }

  // A cell: the text isolated, its invisible characters marked, cut when long.
  function cell(text, extra) {
    const q = visible.quotedName(text, CELL_MAX);
    return el("td", extra || null, value(q.head), q.cut ? el("span", { "class": "muted" }, "\u2026 (" + q.length + " characters)") : null);
  }

  function rowNode(row, where, rank) {
    const choose = el("input", { type: "checkbox", "data-id": String(row.id), title: "choose two to compare" });
    if (state.chosen.has(row.id)) choose.checked = true;
    choose.addEventListener("change", () => {
      if (choose.checked) state.chosen.add(row.id); else state.chosen.delete(row.id);
      document.getElementById("survey-compare").disabled = state.chosen.size !== 2;
    });
    const tr = el("tr", { "data-id": String(row.id), "class": rank && rank.index > 0 ? "older" : "" }, el("td", null, choose));
    COLUMNS.forEach((c) => {
      const t = c.text(row);
      if (c.key === "file") {
        const open = el("button", { type: "button", "class": "open", title: "open this report" }, value(visible.quotedName(t, CELL_MAX).head));
        open.addEventListener("click", () => openRow(row));
        tr.appendChild(el("td", null, open, rank && rank.count > 1
          ? el("div", { "class": "muted machine-rank" }, rank.index === 0 ? rank.count + " reports of this machine, newest first" : "older report " + (rank.index + 1) + " of " + rank.count)
          : null));
      } else if ((c.key === "computer" || c.key === "user") && row.redacted) {
        tr.appendChild(el("td", null, marked.value(t)));
      } else tr.appendChild(cell(t, c.key === "failures" && t ? { "class": "failure-cell" } : null));
    });
    tr.appendChild(el("td", { "class": "where" }, where && where.length ? whereNodes(where) : null));
    return tr;
  }

  function whereNodes(where) {
    const shown = where.slice(0, WHERE_SHOWN).map((w, i) => [i ? "; " : "", w[0] + " ", plain.quoted(w[1])]);
    return [shown, where.length > WHERE_SHOWN ? " and " + (where.length - WHERE_SHOWN) + " more" : ""];
  }

  // While files are read: each report's row as it comes, in the order read.
  function appendRow(row) {
    const tbody = document.querySelector("#survey-table tbody");
    if (tbody && tbody.rows.length < LIVE_ROWS) tbody.appendChild(rowNode(row, null, null));
  }

  // ---------------------------------------------------------------- sort, filter, group

  function sortBy(key) {
    if (state.sort.key === key) state.sort.descending = !state.sort.descending;
    else state.sort = { key: key, descending: false };
    refresh();
  }

  function shownRows() {
    const s = state.survey;
    if (!s) return [];
    let found = filterRows(s.rows, state.query);
    if (state.sort.key !== "order") {
      const where = new Map(found.map((f) => [f.row, f.where]));
      found = sortRows(found.map((f) => f.row), state.sort.key, state.sort.descending).map((r) => ({ row: r, where: where.get(r) }));
    }
    if (!state.machines) return found;
    // One machine's reports follow its first in the order above, newest first.
    const where = new Map(found.map((f) => [f.row, f.where])), out = [];
    machineGroups(found.map((f) => f.row)).forEach((g) => g.rows.forEach((r, i) =>
      out.push({ row: r, where: where.get(r), rank: { index: i, count: g.rows.length } })));
    return out;
  }

  // The table for the current sort, filter and grouping, put on the page a
  // slice of rows at a time; a newer refresh takes over from an older one.
  async function refresh() {
    const s = state.survey;
    if (!s) return;
    const generation = state.rendering = {};
    const rows = shownRows(), table = document.getElementById("survey-table");
    table.classList.toggle("filtered", state.query.trim() !== "");
    Array.prototype.forEach.call(table.querySelectorAll("th button"), (b) => {
      b.classList.toggle("active", b.getAttribute("data-sort") === state.sort.key);
      b.setAttribute("aria-sort", b.getAttribute("data-sort") !== state.sort.key ? "none" : state.sort.descending ? "descending" : "ascending");
    });
    const parts = [];   // [tbody, the rows it gets]
    if (state.groupBy) {
      const groups = groupBy(rows.map((x) => x.row), state.groupBy), of = new Map(rows.map((x) => [x.row, x]));
      groups.forEach((g) => {
        parts.push([el("tbody", { "class": "survey-group" }, el("tr", { "class": "group-head" },
          el("th", { colspan: String(COLUMNS.length + 2) }, groupTitle(g)))), g.rows.map((r) => of.get(r))]);
      });
      document.getElementById("survey-groups").replaceChildren(groupCounts(groups));
    } else {
      parts.push([el("tbody"), rows]);
      document.getElementById("survey-groups").replaceChildren();
    }
    Array.prototype.forEach.call(table.querySelectorAll("tbody"), (b) => b.remove());
    parts.forEach((p) => table.appendChild(p[0]));
    const machines = new Set(rows.map((x) => machineKey(x.row))).size;
    document.getElementById("survey-count").textContent = "(" + s.rows.length + " reports of " + new Set(s.rows.map(machineKey)).size + " machines)";
    document.getElementById("survey-find-count").textContent = state.query.trim() === "" ? ""
      : rows.length + " reports of " + machines + " machines hold it.";
    document.getElementById("survey-compare").disabled = state.chosen.size !== 2;
    updateGroupChoice();
    renderOthers();
    let n = 0;
    for (const [body, list] of parts) {
      for (const x of list) {
        body.appendChild(rowNode(x.row, x.where, x.rank));
        if (++n % ROWS_A_SLICE === 0) {
          await turn();
          if (state.rendering !== generation) return;
        }
      }
    }
    state.rendering = null;
  }

  // The table as "Copy as text" and "Save as CSV" take it: as shown, grouped too.
  function takenTable() {
    const rows = shownRows().map((x) => x.row), by = state.groupBy;
    if (!by) return surveyTable(rows);
    const title = by.indexOf("class:") === 0 ? "Device class \u201c" + by.slice(6) + "\u201d present or absent" : GROUP_BY.filter((g) => g.key === by)[0].title;
    return groupedSurveyTable(groupBy(rows, by), "Group: " + title);
  }

  function groupTitle(g) {
    // The class name is the report's text: quoted as every name is (isolated, marked, cut).
    const what = state.groupBy.indexOf("class:") === 0 ? ["device class ", plain.quoted(state.groupBy.slice(6)), " "] : "";
    return [what, g.value === "" ? el("span", { "class": "empty" }, "(none)") : value(g.value),
            el("span", { "class": "muted" }, " \u2014 " + g.rows.length + " reports, " + g.machines + " machines")];
  }

  function groupCounts(groups) {
    return el("table", { id: "survey-group-counts", "class": "group-counts" },
      el("thead", null, el("tr", null, el("th", null, "Value"), el("th", { "class": "num" }, "Reports"), el("th", { "class": "num" }, "Machines"))),
      el("tbody", null, groups.map((g) => el("tr", null, cell(g.value), el("td", { "class": "num" }, String(g.rows.length)),
                                               el("td", { "class": "num" }, String(g.machines))))));
  }

  // The device classes seen become choices (grouped by present or absent): the
  // CLASS_CHOICES held by the most reports, far more than a machine has, so
  // that a crafted report of a million classes costs the page nothing.
  function updateGroupChoice() {
    const select = document.getElementById("survey-group");
    if (!select || !state.survey || select.getAttribute("data-rows") === String(state.survey.rows.length)) return;
    select.setAttribute("data-rows", String(state.survey.rows.length));
    const reports = new Map();
    state.survey.rows.forEach((r) => new Set(r.classes).forEach((c) => reports.set(c, (reports.get(c) || 0) + 1)));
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

  function renderOthers() {
    const s = state.survey, c = document.getElementById("survey-others");
    c.replaceChildren(el("h2", null, "Files that are not reports ", el("span", { "class": "count" }, "(" + s.others.length + ")")));
    if (!s.others.length) { c.appendChild(el("div", { "class": "empty" }, "None: every file is a report or a log.")); return; }
    c.appendChild(el("ul", { id: "survey-others-list" }, s.others.map((o) => el("li", null, plain.quoted(o.path), ": ", o.reason,
      o.notes.length ? el("ul", null, o.notes.map((n) => el("li", null, n))) : null))));
  }

  // ---------------------------------------------------------------- to one machine and back

  function rowById(id) {
    return state.survey.rows.filter((r) => r.id === id)[0];
  }
  function logFile(row) {
    if (!row.log || row.log.source === undefined) return null;
    return state.survey.logs.filter((l) => l.path === row.log.source)[0] || null;
  }

  async function opened(row) {
    const out = { bytes: await page.readBytes(row.fileRef), source: row.path, log: null };
    const log = logFile(row);
    if (log) out.log = { bytes: await page.readBytes(log.fileRef), source: log.path, block: row.log.index };
    return out;
  }

  async function openRow(row) {
    const r = await opened(row);
    showView();
    page.open(r, null);
  }

  async function compareChosen() {
    const rows = Array.from(state.chosen).map(rowById).sort(newestFirst);
    if (rows.length !== 2) return;
    const newer = await opened(rows[0]), older = await opened(rows[1]);
    showView();
    page.open(newer, older);
  }

  function showSurvey() {
    box().hidden = false;
    document.getElementById("view").hidden = true;
    document.getElementById("survey-back").hidden = true;
    setMessage(null);
  }
  function showView() {
    box().hidden = true;
    document.getElementById("view").hidden = false;
    document.getElementById("survey-back").hidden = false;
  }
  // Back from one report: the survey as it was left (its sort, filter, group and choice).
  function back() {
    showSurvey();
    window.scrollTo(0, 0);
  }
  // Choosing one report the usual way leaves the survey behind (kept for the way back).
  function leave() {
    if (!box().hidden) showView();
  }

  // ---------------------------------------------------------------- the tables keyed by report

  function tablesStatus(text) { document.getElementById("survey-tables").textContent = text; }

  async function buildTables() {
    const set = newTableSet();
    let sliceStart = performance.now();
    for (const row of state.survey.rows) {
      const c = surveyRead.classify(await page.readBytes(row.fileRef), row.path);
      if (c.kind === "report") addReport(set, row.id, row, read.readReport(c.text).report);
      if (performance.now() - sliceStart > SLICE_MS) {
        tablesStatus("Making the tables: " + row.id + " of " + state.survey.rows.length + " reports\u2026");
        await turn();
        sliceStart = performance.now();
      }
    }
    return set;
  }

  async function makeTables() {
    const set = await buildTables(), links = [];
    TABLES.forEach((t) => {
      const url = URL.createObjectURL(new Blob([csvTextFileBytes(set.csv[t.name])], { type: "text/csv" }));
      links.push(" ", el("a", { href: url, download: "vantrel-" + t.name + ".csv", "data-table": t.name }, t.name + " (" + set.rows[t.name] + " rows)"));
    });
    const status = document.getElementById("survey-tables");
    status.replaceChildren("Save each: ");
    append(status, links);
  }

  // ---------------------------------------------------------------- the page's inputs and drops

  document.getElementById("survey-back").addEventListener("click", back);
  ["survey-files", "survey-folder"].forEach((id) => {
    document.getElementById(id).addEventListener("change", (e) => {
      if (e.target.files.length) readAll(fromInput(e.target.files));
    });
  });

  // A drop goes to the survey when it holds a folder or more than a report and
  // its log. What the drop holds is taken during its event (the browser
  // empties it after).
  function takesDrop(dataTransfer) {
    const items = Array.prototype.filter.call(dataTransfer.items || [], (i) => i.kind === "file");
    const entries = items.map((i) => (i.webkitGetAsEntry ? i.webkitGetAsEntry() : null));
    const files = Array.prototype.slice.call(dataTransfer.files);
    if (!entries.some((e) => e && e.isDirectory) && files.length <= 2) return false;
    const handles = items.map((i) => (i.getAsFileSystemHandle ? i.getAsFileSystemHandle() : null));
    fromDrop(handles, entries, files).then(readAll);
    return true;
  }
  return {
    takesDrop, leave, readAll,
    // For the console (README): the survey's state as the tests and the benchmark read it.
    api: {
      surveyFiles: (files) => readAll(files.map((f) => (f instanceof Blob ? { path: f.webkitRelativePath || f.name, file: f } : f))),
      // Every file read and the table as the current sort, filter and grouping make it.
      surveyDone: () => !!state.survey && state.reading === null && state.rendering === null && state.timings.wholeTable !== undefined,
      surveyTimings: () => Object.assign({}, state.timings),
      surveyTables: async () => { const set = await buildTables(); return set.csv; },
      surveyBack: back,
      surveyTableRows: () => (tables.survey ? tables.survey() : null)
    }
  };
}

module.exports = { createSurvey };
