"use strict";
// The survey on the page: many files or a folder read (survey_reading.js),
// one row a report in a table that draws only the rows in view
// (survey_table_view.js) of the lines survey_grid.js gives for the view's
// sort, filter and grouping; from a row to the page's view of one report or
// of two compared and back; the survey and the tables keyed by report taken
// away. The survey keeps its rows and the files' handles, never the reports'
// trees: a report is read again from its file when it is opened or tabled.
//
// API
//   newSurveyState() -> the survey's state, which main.js owns
//   createSurvey(page, state) -> the survey of the page, which main.js keeps in its state:
//     { takesFiles(files) (true when a chosen set of files is the survey's),
//       takesDrop(dataTransfer) (true when the drop is the survey's), leave() (the
//       usual view is shown: the survey waits behind "Back to the survey"),
//       readAll(files), api (the console's functions, README) }
//     page: the page's entry points { readBytes(file) -> promise of bytes,
//       open(report, earlier) } (main.js)
//     state: the survey's state (newSurveyState), read and changed only here

const { el, kit } = require("./elements.js");
const { tableTools } = require("./table_tools.js");
const { setMessage } = require("./report_page.js");
const { newestFirst, GROUP_BY, groupBy, machineKey } = require("./survey_group.js");
const { gridLines, shownRows, newViewState } = require("./survey_grid.js");
const { createSurveyTable } = require("./survey_table_view.js");
const { groupTitle, groupCounts, offerClasses } = require("./survey_groups_view.js");
const { readSurvey, turn } = require("./survey_reading.js");
const { buildTables, makeTables } = require("./survey_take_away.js");
const { surveyTable, groupedSurveyTable } = require("./survey_tables.js");
const { fromInput, fromDrop } = require("./survey_files.js");

const plain = kit(false);
const LIVE_ROWS = 100;     // rows shown while the files are still read

// The survey's state, one object the page owns: the view of the table (sort,
// filter, grouping, choice, columns), the rows read, the reading under way,
// the figures of the last reading and the machines it counted. Nothing of it
// is kept on the page's nodes.
function newSurveyState() {
  return { view: newViewState(), survey: null, reading: null, timings: {}, machines: null };
}

function createSurvey(page, state) {
  const view = state.view;
  const tables = Object.create(null);   // the survey's table for "Copy as text" and "Save as CSV"
  let grid = null;

  function box() { return document.getElementById("survey-view"); }

  // ---------------------------------------------------------------- reading

  // files: [{ path, file }]. The first rows are shown as they come, in the
  // order read; the whole table once every file is read and the logs are paired.
  async function readAll(files) {
    const run = {}, started = performance.now();
    state.reading = run;
    state.survey = null;
    // A new survey starts as the page does: in the order read, nothing filtered or grouped.
    Object.assign(view, newViewState());
    state.timings = { files: files.length, reading: 0, summing: 0 };
    showSurvey();
    layout(files.length);
    let seen = 0;
    const survey = await readSurvey(files, page.readBytes, {
      timings: state.timings,
      current: () => state.reading === run,
      progress: (done, all, s) => {
        state.survey = s;
        progress(done, all);
        // The first rows read, in the order read, while the rest are read (a screen's worth and more).
        if (s.rows.length !== seen && seen < LIVE_ROWS) {
          seen = s.rows.length;
          grid.show(s.rows.map((r) => ({ kind: "row", row: r, where: [], rank: null, height: 1 })), () => "");
        }
      }
    });
    if (!survey) return;
    state.survey = survey;
    await turn();   // the table's first drawing in a turn of its own
    if (state.reading !== run) return;
    state.reading = null;
    progress(files.length, files.length);
    refresh();
    // The device classes become choices in a turn after the table's drawing.
    await turn();
    if (state.survey !== survey) return;
    offerClasses(document.getElementById("survey-group"), survey.rows);
    state.timings.wholeTable = performance.now() - started;
  }

  function progress(done, all) {
    const s = state.survey;
    document.getElementById("survey-progress").textContent = (done < all || state.reading ? "Reading: " : "Read ") + done + " of " + all + " files: " +
      (s ? s.rows.length : 0) + " reports, " + (s ? s.logs.length : 0) + " logs, " + (s ? s.others.length : 0) + " not reports.";
  }

  // ---------------------------------------------------------------- layout

  function layout(count) {
    const groupChoice = el("select", { id: "survey-group" }, el("option", { value: "" }, "(nothing)"),
      GROUP_BY.map((g) => el("option", { value: g.key }, g.title)));
    groupChoice.addEventListener("change", () => { view.groupBy = groupChoice.value; refresh(); });
    const find = el("input", { type: "search", id: "survey-find", placeholder: "process, device, adapter, class", size: "28" });
    find.addEventListener("input", () => { view.query = find.value; refresh(); });
    const machines = el("input", { type: "checkbox", id: "survey-machines", checked: "" });
    machines.addEventListener("change", () => { view.machines = machines.checked; refresh(); });
    const compare = el("button", { type: "button", id: "survey-compare", disabled: "" }, "Compare the two chosen");
    compare.addEventListener("click", compareChosen);
    const makeButton = el("button", { type: "button", id: "survey-make-tables" }, "Make the tables keyed by report");
    makeButton.addEventListener("click", () => {
      const status = document.getElementById("survey-tables");
      makeTables(state.survey.rows, page.readBytes, status).catch((e) => { status.textContent = "The tables could not be made: " + e.message; });
    });
    grid = createSurveyTable(view, { sortBy: sortBy, open: openRow, chosen: chosenChanged });
    box().replaceChildren(
      el("section", { "class": "card", id: "survey" },
        el("h2", null, "Survey of many reports ", el("span", { "class": "count", id: "survey-count" }, "(" + count + " files)"), " ",
          el("span", { id: "survey-progress", "class": "muted progress", role: "status" })),
        el("div", { "class": "survey-tools" },
          el("label", null, "Filter: ", find), " ", el("span", { id: "survey-find-count", "class": "muted" }), " \u00b7 ",
          el("label", null, "Group by ", groupChoice), " \u00b7 ",
          el("label", null, machines, " one machine's reports together, newest first"), " \u00b7 ", compare, " \u00b7 ", grid.chooser),
        el("div", { id: "survey-groups" }),
        grid.node,
        tableTools(tables, "survey", takenTable),
        el("div", { "class": "table-tools" }, makeButton, " ", el("span", { id: "survey-tables", "class": "muted" }))),
      el("section", { "class": "card", id: "survey-others" }));
    grid.fit();
  }

  function chosenChanged() {
    document.getElementById("survey-compare").disabled = view.chosen.size !== 2;
  }

  // ---------------------------------------------------------------- sort, filter, group

  function sortBy(key) {
    if (view.sort.key === key) view.sort.descending = !view.sort.descending;
    else view.sort = { key: key, descending: false };
    refresh();
  }

  // The table for the view's sort, filter and grouping: its lines from the rows' data, the window in view drawn.
  function refresh() {
    const s = state.survey;
    if (!s || state.reading) return;
    const g = gridLines(s.rows, view);
    grid.show(g.lines, (group) => groupTitle(view.groupBy, group));
    document.getElementById("survey-groups").replaceChildren(g.groups ? groupCounts(g.groups) : "");
    const shownCount = g.lines.filter((l) => l.kind === "row").length;
    if (!state.machines || state.machines.survey !== s) state.machines = { survey: s, count: new Set(s.rows.map(machineKey)).size };
    document.getElementById("survey-count").textContent = "(" + s.rows.length + " reports of " + state.machines.count + " machines)";
    document.getElementById("survey-find-count").textContent = view.query.trim() === "" ? ""
      : (g.groups ? new Set(g.lines.filter((l) => l.kind === "row").map((l) => l.row)).size : shownCount) + " reports of " + g.machines + " machines hold it.";
    chosenChanged();
    renderOthers();
    grid.fit();
  }

  // The table as "Copy as text" and "Save as CSV" take it: as shown, grouped too.
  function takenTable() {
    const rows = state.survey ? shownRows(state.survey.rows, view).map((x) => x.row) : [], by = view.groupBy;
    if (!by) return surveyTable(rows);
    const title = by.indexOf("class:") === 0 ? "Device class \u201c" + by.slice(6) + "\u201d present or absent" : GROUP_BY.filter((g) => g.key === by)[0].title;
    return groupedSurveyTable(groupBy(rows, by), "Group: " + title);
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
    const rows = Array.from(view.chosen).map(rowById).sort(newestFirst);
    if (rows.length !== 2) return;
    const newer = await opened(rows[0]), older = await opened(rows[1]);
    showView();
    page.open(newer, older);
  }

  // The survey shown: the one report's view, its sources and its comparing wait behind it.
  function showSurvey() {
    box().hidden = false;
    ["view", "survey-back", "sources", "compare-drop"].forEach((id) => { document.getElementById(id).hidden = true; });
    setMessage(null);
  }
  function showView() {
    box().hidden = true;
    // The comparing comes back with the report the page shows next (main.js).
    ["view", "survey-back", "sources"].forEach((id) => { document.getElementById(id).hidden = false; });
  }
  // Back from one report: the survey as it was left (its sort, filter, group and choice).
  function back() {
    showSurvey();
    window.scrollTo(0, 0);
    if (grid) grid.fit();
  }
  // Choosing one report the usual way leaves the survey behind (kept for the way back).
  function leave() {
    if (!box().hidden) showView();
  }

  // ---------------------------------------------------------------- the page's inputs and drops

  document.getElementById("survey-back").addEventListener("click", back);

  // Files chosen in the page's one chooser go to the survey when they come
  // from a folder or are more than a report and its log, as a drop does.
  function takesFiles(fileList) {
    const files = Array.prototype.slice.call(fileList);
    if (files.length <= 2 && !files.some((f) => f.webkitRelativePath)) return false;
    readAll(fromInput(files));
    return true;
  }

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
    takesFiles, takesDrop, leave, readAll,
    // For the console (README): the survey's state as the tests and the benchmark read it.
    api: {
      surveyFiles: (files) => readAll(files.map((f) => (f instanceof Blob ? { path: f.webkitRelativePath || f.name, file: f } : f))),
      // Every file read and the table as the current sort, filter and grouping make it.
      surveyDone: () => !!state.survey && state.reading === null && state.timings.wholeTable !== undefined,
      surveyTimings: () => Object.assign({}, state.timings),
      surveyTables: async () => (await buildTables(state.survey.rows, page.readBytes, () => {})).csv,
      surveyBack: back,
      surveyTableRows: () => (tables.survey ? tables.survey() : null)
    }
  };
}

module.exports = { createSurvey, newSurveyState };
