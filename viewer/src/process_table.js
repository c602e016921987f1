"use strict";
// The process table of one report: sortable by name, CPU and memory, with
// the heaviest as bars, filtered by the page's Find box, and rows beyond
// ROWS_AT_ONCE shown in steps on request. One object owns the table's sort,
// filter and paging.
//
// API
//   new ProcessTable(report, logInfo, k, tables, sort) where k is the element
//     kit of the report, tables the page's table registry (table_tools.js), sort
//     the order to start with ({ key, descending }, see process_order.js)
//   .card            the "processes" section (null when the report has none)
//   .sort            the order now shown
//   .sortBy(key)     as a click on a column heading
//   .filter(indices) shows only the processes of these places (a Set), or all for null

const { el, capped } = require("./elements.js");
const { get, list, shown, isNum } = require("./report_values.js");
const { tableTools } = require("./table_tools.js");
const order = require("./process_order.js");
const shortened = require("./shortened.js");

// More rows than any report can hold (a report of 153,599 units holds fewer
// than 2,000 processes): a longer list is a crafted file, shown in steps.
const ROWS_AT_ONCE = 2500;

function cpuNotMeasured(logInfo) { return !!(logInfo && logInfo.read.cpuNotMeasured); }

class ProcessTable {
  constructor(report, logInfo, k, tables, sort) {
    this.k = k;
    this.sort = sort || order.FIRST_SORT;
    this.keep = null;
    this.card = null;
    const proc = get(report, "process");
    if (proc === undefined) return;
    this.entries = order.processEntries(list(get(proc, "process", "info")));
    this.noCpu = cpuNotMeasured(logInfo);
    const c = this.card = k.card("Processes", shown(get(proc, "process", "count")), "processes");
    const cutNote = shortened.processNote(shortened.fromLog(logInfo), this.entries.length);
    if (cutNote) c.appendChild(el("div", { "class": "shortened", id: "process-shortened" }, cutNote));
    c.appendChild(el("div", { "class": "muted" }, "Total CPU usage ", totalCpuFact(k, get(proc, "totalCpuUsage"), logInfo),
      " \u00b7 physical memory load ", percentFact(k, get(proc, "phyMemUsage"), "phyMemUsage"),
      " \u00b7 cpu_usage is the share of the whole machine over one second"));
    const lines = logInfo && logInfo.read.stages.process ? logInfo.read.stages.process.lines : [];
    if (lines.length) c.appendChild(el("div", null, "The log has for this stage:", k.logLines(lines)));
    c.appendChild(el("div", { "class": "grid" }, this.heaviest("mem", "Most memory (working set)", false),
      this.heaviest("cpu", "Most CPU", this.noCpu)));
    this.head = el("tr");
    order.PROCESS_COLUMNS.forEach((col) => {
      const b = el("button", { type: "button", "data-sort": col[0], title: col[3] }, col[1]);
      b.addEventListener("click", () => this.sortBy(col[0]));
      this.head.appendChild(el("th", { "class": col[2] ? "num" : "" }, b));
    });
    this.tbody = el("tbody");
    c.appendChild(el("table", { id: "process-table" }, el("thead", null, this.head), this.tbody));
    this.more = el("div", { id: "process-more" });
    c.appendChild(this.more);
    c.appendChild(tableTools(tables, "processes", () => order.copiedRows(this.sorted, this.noCpu)));
    this.fill();
  }

  sortBy(key) {
    this.sort = order.nextSort(this.sort, key);
    if (this.card) this.fill();
  }

  filter(indices) {
    this.keep = indices ? (e) => indices.has(e.order) : null;
    if (this.card) this.fill();
  }

  // Sorts (and filters) the entries and shows the first ROWS_AT_ONCE of them.
  fill() {
    this.sorted = order.ordered(this.entries, this.sort, this.keep);
    this.shown = 0;
    this.tbody.replaceChildren();
    this.showMore();
    this.head.querySelectorAll("button").forEach((b) => {
      const active = b.getAttribute("data-sort") === this.sort.key;
      b.className = active ? "active" : "";
      b.setAttribute("aria-sort", active ? (this.sort.descending ? "descending" : "ascending") : "none");
    });
  }

  showMore() {
    const rows = document.createDocumentFragment(), end = Math.min(this.sorted.length, this.shown + ROWS_AT_ONCE);
    for (let i = this.shown; i < end; i++) rows.appendChild(this.row(this.sorted[i]));
    this.tbody.appendChild(rows);
    this.shown = end;
    this.more.replaceChildren();
    if (this.shown < this.sorted.length) {
      const rest = this.sorted.length - this.shown;
      const button = el("button", { type: "button", id: "process-show-more" }, "Show the next " + Math.min(rest, ROWS_AT_ONCE));
      button.addEventListener("click", () => this.showMore());
      this.more.appendChild(el("div", { "class": "not-shown" }, rest + " more processes not shown (" + this.shown + " of " + this.sorted.length +
        " shown; more than any report holds). ", button));
    }
  }

  row(e) {
    const k = this.k;
    return el("tr", null, el("td", { "class": "num muted" }, String(e.order + 1)), el("td", { "class": "pname" }, k.fact(get(e.p, "name"))),
      el("td", { "class": "num" }, order.cpuNotMeasured(e.p, this.noCpu) ? notMeasured() : k.fact(get(e.p, "cpu_usage"), "cpu_usage")),
      el("td", { "class": "num" }, k.fact(get(e.p, "mem"))), el("td", { "class": "num" }, k.fact(get(e.p, "vmem"))));
  }

  heaviest(key, title, noCpu) {
    const k = this.k;
    const box = el("div", { "class": "heaviest", "data-by": key }, el("h3", null, title));
    if (noCpu) { box.appendChild(el("div", { "class": "empty" }, "CPU usage could not be measured in this call.")); return box; }
    const top = this.entries.filter((e) => e[key] > 0 && isFinite(e[key])).sort((a, b) => b[key] - a[key]).slice(0, 10);
    if (!top.length) { box.appendChild(el("div", { "class": "empty" }, key === "cpu" ? "No process used measurable CPU time." : "No figures.")); return box; }
    const grid = el("div", { "class": "heavy" }), max = top[0][key];
    box.appendChild(el("div", { "class": "muted" }, key === "cpu" ? "Each bar: the process's cpu_usage against the largest shown."
                                                                    : "Each bar: the process's working set against the largest shown."));
    top.forEach((e) => {
      const fill = el("div", { "class": "fill" });
      fill.style.width = (e[key] / max * 100).toFixed(1) + "%";
      grid.appendChild(el("span", null, k.fact(get(e.p, "name"))));
      grid.appendChild(el("div", { "class": "track", title: (e[key] / max * 100).toFixed(0) + "% of the largest" }, fill));
      grid.appendChild(el("span", { "class": "num" }, key === "cpu" ? [k.fact(get(e.p, "cpu_usage"), "cpu_usage"), " %"] : k.fact(get(e.p, key))));
    });
    box.appendChild(grid);
    return box;
  }
}

function notMeasured() { return el("span", { "class": "missing not-measured" }, order.NOT_MEASURED); }

function percentFact(k, v, key) {
  if (!isNum(v)) return k.fact(v);
  return [k.fact(v, key), " %"];
}
function totalCpuFact(k, v, logInfo) {
  if (cpuNotMeasured(logInfo)) return notMeasured();
  if (isNum(v) && v.value === -1) return [k.value(v.raw), " % (-1: the system times could not be read)"];
  return percentFact(k, v, "totalCpuUsage");
}

module.exports = { ProcessTable, ROWS_AT_ONCE, cpuNotMeasured, notMeasured, percentFact, totalCpuFact };
