"use strict";
// The page's DOM. Everything a report or log holds reaches the page through
// text nodes and plain attribute values only (textContent, setAttribute); no
// string built from report data is ever parsed as markup. Every value stands
// in an isolating element of its own, so that its writing direction cannot
// reach the page's text around it.
var shape = require("./shape.js");
var visible = require("./visible.js");
var logs = require("./log.js");
var tableText = require("./table_text.js");
var find = require("./find.js");
var compare = require("./compare.js");
var redacted = require("./redacted.js");
var shortened = require("./shortened.js");

var get = shape.get, list = shape.list, shown = shape.shown, isNum = shape.isNum, isObj = shape.isObj;
var numberOf = shape.numberOf, bytesOfText = shape.bytesOfText;

// More rows than any report can hold (a report of 153,599 units holds fewer
// than 2,000 processes): a longer list is a crafted file, shown in steps.
var ROWS_AT_ONCE = 2500;

// ---------------------------------------------------------------- DOM

function el(tag, attrs) {
  var node = document.createElement(tag);
  if (attrs) Object.keys(attrs).forEach(function (k) { node.setAttribute(k, attrs[k]); });
  for (var i = 2; i < arguments.length; i++) append(node, arguments[i]);
  return node;
}
function append(node, child) {
  if (child === null || child === undefined || child === false) return;
  if (Array.isArray(child)) { child.forEach(function (c) { append(node, c); }); return; }
  node.appendChild(typeof child === "object" ? child : document.createTextNode(String(child)));
}
// Text from a report or log: isolated, with its invisible format characters as marked escapes.
function escapedNodes(parts) {
  return parts.map(function (p) {
    return p.text !== undefined ? document.createTextNode(p.text) : el("span", { "class": "escape", title: "an invisible character, shown as its escape" }, p.escape);
  });
}
// Whether the texts now rendered come from a report that --redact rewrote:
// only then are its placeholders marked (see redacted.js).
var marking = false;
function markPlaceholders(report) { marking = !!report && redacted.isRedacted(report); }
function whileMarking(on, make) {
  var was = marking;
  marking = on;
  try { return make(); } finally { marking = was; }
}
// A text's nodes, its placeholders marked when the report is redacted.
function textNodes(text, withControls) {
  if (!marking) return escapedNodes(visible.visibleParts(text, withControls));
  return redacted.redactedParts(text).map(function (p) {
    if (p.placeholder === undefined) return escapedNodes(visible.visibleParts(p.text, withControls));
    var isAddress = p.label.indexOf("redacted (") === 0;
    return el("span", { "class": "redacted", title: isAddress ? "a placeholder the host wrote for an address" : p.label },
      escapedNodes(visible.visibleParts(p.placeholder, withControls)), isAddress ? el("span", { "class": "redacted-label" }, p.label) : null);
  });
}
function value(text) { return el("bdi", null, textNodes(String(text), false)); }
// A name quoted in a sentence: marked, on one line, cut with its length said.
function quoted(text) {
  var q = visible.quotedName(text);
  return el("span", { "class": "quoted" }, "\u201c", el("bdi", null, textNodes(q.head, true)), q.cut ? "\u2026" : "", "\u201d",
    q.cut ? el("span", { "class": "muted" }, " (" + q.length + " characters, cut)") : null);
}
function noteNode(n) {
  if (typeof n === "string") return n;
  return n.parts.map(function (p) { return typeof p === "string" ? p : quoted(p.name); });
}
// A fact as the report has it; `rangeKey` names the member whose possible
// values the figure is checked against.
function fact(v, rangeKey) {
  var t = shown(v);
  if (t === undefined) return el("span", { "class": "missing" }, "not in the report");
  if (t === "") return el("span", { "class": "empty" }, "(empty)");
  var problem = rangeKey ? shape.rangeProblem(rangeKey, v) : "";
  return problem ? impossible(value(t), problem) : value(t);
}
function impossible(node, problem) {
  return el("span", { "class": "impossible", title: problem }, node, el("span", { "class": "impossible-note" }, " (" + problem + ")"));
}
function facts(pairs) {
  var dl = el("dl", { "class": "facts" });
  pairs.forEach(function (p) { if (p) { dl.appendChild(el("dt", null, p[0])); dl.appendChild(el("dd", null, p[1])); } });
  return dl;
}
function card(title, count, id) {
  var h = el("h2", null, title);
  if (count !== undefined) append(h, el("span", { "class": "count" }, " (", value(count), ")"));
  return el("section", { "class": "card", id: id }, h);
}
function fraction(part, whole) {
  if (!(whole > 0) || !(part >= 0) || !isFinite(whole)) return NaN;
  return Math.min(1, part / whole);
}
// A bar: `filled` is the filled share (0..1), `share` says what that share is.
function meter(what, filled, share, labelRight, note) {
  var fill = el("div", { "class": "fill" + (filled > 0.9 ? " high" : "") });
  fill.style.width = (isNaN(filled) ? 0 : filled * 100).toFixed(1) + "%";
  var label = isNaN(filled) ? "no share can be drawn from these figures" : "filled: " + share + " (" + Math.round(filled * 100) + "%)";
  return el("div", { "class": "meter" },
    el("div", { "class": "label" }, el("span", { "class": "what" }, what), el("span", null, labelRight)),
    el("div", { "class": "track", title: label }, fill),
    el("div", { "class": "share muted" }, label),
    note ? el("div", { "class": "muted" }, note) : null);
}
function logLines(lines) {
  if (!lines || !lines.length) return null;
  return el("ul", { "class": "loglines" }, lines.map(function (l) { return el("li", null, el("span", { "class": "logline" }, value(l))); }));
}
// The first `max` items and a line saying how many more there are.
function capped(items, max, what) {
  if (items.length <= max) return { items: items, rest: null };
  return { items: items.slice(0, max), rest: el("div", { "class": "not-shown" },
    (items.length - max) + " more " + what + " not shown: the list has " + items.length + ", more than any report holds.") };
}

// ---------------------------------------------------------------- tables to take away

// Each table's rows as data (header first), for copying as text and saving
// as CSV; the page's own order of the rows (sorted, filtered) is kept.
var tableRows = Object.create(null);
function tableTools(name, rows) {
  tableRows[name] = rows;
  var status = el("span", { "class": "muted copy-status" });
  var copy = el("button", { type: "button", "data-copy": name }, "Copy as text");
  var save = el("button", { type: "button", "data-csv": name }, "Save as CSV");
  copy.addEventListener("click", function () { copyText(tableText.tableAsText(rows()), status); });
  save.addEventListener("click", function () { saveCsv(name, rows(), status); });
  return el("div", { "class": "table-tools" }, copy, " ", save, " ", status);
}
function copyText(text, status) {
  function fallback() {
    // The clipboard can be refused (a file page, a browser setting): the
    // text is then put where the reader can select and copy it.
    var area = el("textarea", { "class": "copy-area", readonly: "", rows: "6" });
    area.value = text;
    status.replaceChildren("The browser did not allow copying; the text is selected below (Ctrl+C).", area);
    area.select();
  }
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(text).then(function () { status.textContent = "Copied."; }, fallback);
  } else fallback();
}
function saveCsv(name, rows, status) {
  var url = URL.createObjectURL(new Blob([tableText.csvFileBytes(rows)], { type: "text/csv" }));
  var a = el("a", { href: url, download: "vantrel-" + name + ".csv" });
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  status.textContent = "Saved as vantrel-" + name + ".csv (" + (rows.length - 1) + " rows).";
}

// ---------------------------------------------------------------- messages

function setMessage(kind, title, notes) {
  var box = document.getElementById("message");
  box.replaceChildren();
  if (!kind) { box.hidden = true; return; }
  box.hidden = false;
  box.className = "message " + kind;
  box.appendChild(el("strong", null, title));
  if (notes && notes.length) {
    var items = notes.slice(0, 40).map(function (n) { return el("li", null, noteNode(n)); });
    if (notes.length > 40) items.push(el("li", null, "\u2026 and " + (notes.length - 40) + " more"));
    box.appendChild(el("ul", null, items));
  }
}

// ---------------------------------------------------------------- sections

// What the reader is told first: when the report was taken, every failure
// the report or its log shows, links to each part and the filter.
function renderOverview(report, logInfo) {
  var c = card("At a glance", undefined, "sections");
  var taken = logInfo ? logs.takenAt(logInfo.block) : "";
  c.appendChild(el("div", { id: "taken" }, taken ? ["Taken ", el("strong", null, taken), " (the machine's local time, from the log's time stamp)"]
    : el("span", { "class": "muted" }, logInfo ? "The log block has no time stamp." : "Load the log (device_log_debug.txt) to see when the report was taken.")));
  var chips = el("div", { "class": "chips" }), absent = [];
  shape.SECTION_ORDER.forEach(function (key) {
    var present = shape.has(report, key);
    chips.appendChild(el("a", { "class": "chip " + (present ? "present" : "absent"), href: "#" + (present ? SECTION_CARD[key] : "absent-" + key) },
      key + (present ? "" : " \u2014 absent")));
    if (!present) absent.push(key);
  });
  c.appendChild(chips);
  var failures = el("div", { id: "failures" });
  if (absent.length) {
    failures.appendChild(el("ul", { "class": "absent-list", id: "absent-sections" }, absent.map(function (key) {
      var r = logs.reasonFor(key, logInfo);
      return el("li", { id: "absent-" + key },
        el("strong", null, "\u201c" + key + "\u201d (" + shape.SECTION_TITLES[key] + ") is absent. "), r.text, logLines(r.lines));
    })));
  } else failures.appendChild(el("div", { "class": "muted" }, "Every section is present."));
  if (cpuNotMeasured(logInfo)) {
    failures.appendChild(el("div", { "class": "failure", id: "cpu-not-measured" }, "CPU usage could not be measured in this call: every usage figure is 0. The log says:",
      logLines([logs.CPU_NOT_MEASURED])));
  }
  var cut = shortened.fromLog(logInfo), cutText = shortened.glanceText(cut);
  if (cutText) failures.appendChild(el("div", { "class": "failure", id: "shortened-lists" }, cutText, logLines(cut.lines)));
  var others = logs.failureLines(logInfo, absent);
  if (others.length) failures.appendChild(el("div", { "class": "failure", id: "log-failures" }, "The log also reports:", logLines(others)));
  c.appendChild(failures);
  c.appendChild(jumpLinks(report, logInfo));
  c.appendChild(findBox());
  return c;
}
function jumpLinks(report, logInfo) {
  var parts = [["machine", "Machine", true], ["memory", "Memory", shape.has(get(report, "coreDevice"), "mem") || shape.has(report, "process")],
    ["disks", "Disks", get(report, "coreDevice", "disk") !== undefined, list(get(report, "coreDevice", "disk", "info")).length],
    ["network", "Network adapters", shape.has(report, "net"), list(get(report, "net", "networkCard", "list")).length],
    ["media", "Display and audio", shape.has(report, "media")],
    ["devices", "Device classes", shape.has(report, "devices"), list(get(report, "devices")).length],
    ["processes", "Processes", shape.has(report, "process"), list(get(report, "process", "process", "info")).length],
    ["log", "Log", true, logInfo ? undefined : "none"]];
  var nav = el("nav", { id: "jump", "class": "jump" }, "Go to: ");
  parts.filter(function (p) { return p[2]; }).forEach(function (p, i) {
    if (i) nav.appendChild(document.createTextNode(" \u00b7 "));
    nav.appendChild(el("a", { href: "#" + p[0] }, p[1] + (p[3] !== undefined ? " (" + p[3] + ")" : "")));
  });
  return nav;
}
var SECTION_CARD = { media: "media", process: "processes", coreDevice: "disks", system: "machine", net: "network", devices: "devices" };

function cpuNotMeasured(logInfo) { return !!(logInfo && logInfo.read.cpuNotMeasured); }
var NOT_MEASURED = "could not be measured";
function notMeasured() { return el("span", { "class": "missing not-measured" }, NOT_MEASURED); }

function renderHeader(report) {
  var os = get(report, "system", "os"), name = get(report, "system", "name"), dir = get(report, "system", "dir");
  var cpu = get(report, "coreDevice", "cpu");
  var c = card("Machine", undefined, "machine");
  var bitsValue = get(os, "osBit"), bits = numberOf(bitsValue);
  var osText = shown(get(os, "osVersion"));
  c.appendChild(el("div", { "class": "headline", id: "os-name" },
    osText === undefined ? el("span", { "class": "missing" }, "operating system not in the report")
      : osText.trim() === "" ? el("span", { "class": "empty" }, "(no Windows name in the report)") : value(osText),
    bitsValue !== undefined ? el("span", { "class": "muted" }, " \u00b7 osBit ", fact(bitsValue, "osBit"),
      bits === 64 ? " (64-bit Windows)" : bits === 32 ? " (32-bit Windows)" : "") : null));
  var freq = get(cpu, "freq");
  c.appendChild(el("div", { "class": "grid" },
    facts([["Computer", fact(get(name, "computerName"))], ["User", fact(get(name, "userName"))],
           ["System folder", fact(get(dir, "sysDir"))], ["Windows folder", fact(get(dir, "winDir"))]]),
    facts([["Processor", fact(get(cpu, "brand"))], ["Vendor", fact(get(cpu, "vendor"))],
           ["Processors", fact(get(cpu, "num"), "num")],
           ["Measured clock", freq === undefined ? fact(freq) : [fact(freq, "freq"), " GHz"]],
           ["Type", fact(get(cpu, "type"))], ["Architecture", fact(get(cpu, "arch"))]])));
  return c;
}

function renderMemory(report, logInfo) {
  var mem = get(report, "coreDevice", "mem"), proc = get(report, "process");
  if (mem === undefined && proc === undefined) return null;
  var c = card("Memory and page file", undefined, "memory");
  function textBar(what, totalKey, availKey) {
    var total = get(mem, totalKey), avail = get(mem, availKey);
    var used = 1 - fraction(bytesOfText(avail), bytesOfText(total));
    return meter(what, used, "the part in use", ["available ", fact(avail), " of ", fact(total)]);
  }
  if (mem !== undefined) {
    c.appendChild(textBar("Physical memory", "totalPhys", "availPhys"));
    c.appendChild(textBar("Virtual address space of the host", "totalVirtual", "availVirtual"));
    var tp = get(mem, "totalPageFile"), ap = get(mem, "availPageFile");
    c.appendChild(meter("Page file (commit limit)", 1 - fraction(numberOf(ap), numberOf(tp)), "the part committed",
      ["available ", bytesFact(ap, "availPageFile"), " of ", bytesFact(tp, "totalPageFile")]));
    c.appendChild(facts([["Page size", fact(get(mem, "pageSize"))]]));
  }
  if (proc !== undefined) {
    c.appendChild(facts([["Physical memory load", percentFact(get(proc, "phyMemUsage"), "phyMemUsage")],
                         ["Total CPU usage", totalCpuFact(get(proc, "totalCpuUsage"), logInfo)]]));
  }
  return c;
}
function percentFact(v, key) {
  if (!isNum(v)) return fact(v);
  return [fact(v, key), " %"];
}
function totalCpuFact(v, logInfo) {
  if (cpuNotMeasured(logInfo)) return notMeasured();
  if (isNum(v) && v.value === -1) return [value(v.raw), " % (-1: the system times could not be read)"];
  return percentFact(v, "totalCpuUsage");
}
// A byte count the report gives as a number: its digits, with a rounded
// reading beside them.
function bytesFact(v, key) {
  if (!isNum(v)) return fact(v);
  var problem = shape.rangeProblem(key, v), b = v.value, units = [["GB", 1073741824], ["MB", 1048576], ["KB", 1024]];
  if (problem) return impossible(el("span", null, value(v.raw), " bytes"), problem);
  for (var i = 0; i < units.length; i++) {
    if (b >= units[i][1]) return [value(v.raw), " bytes (\u2248 " + (b / units[i][1]).toFixed(2) + " " + units[i][0] + ")"];
  }
  return [value(v.raw), " bytes"];
}

var DISK_COLUMNS = ["name", "qwTotalBytes", "qwFreeBytes", "dwTotalCluster", "dwFreeCLusters", "dwSectPerClust", "dwBytesPerSect"];
function renderDisks(report) {
  var disk = get(report, "coreDevice", "disk");
  if (disk === undefined) return null;
  var drives = capped(list(get(disk, "info")), ROWS_AT_ONCE, "drives");
  var c = card("Disks", undefined, "disks");
  c.appendChild(el("div", { "class": "muted" }, "Fixed drives listed: " + list(get(disk, "info")).length + " \u00b7 drive letters counted: ",
    get(disk, "count") === undefined ? "?" : fact(get(disk, "count"), "count")));
  if (!drives.items.length) c.appendChild(el("div", { "class": "empty" }, "No fixed drive in the report."));
  drives.items.forEach(function (d) {
    var totalC = numberOf(get(d, "dwTotalCluster")), freeC = numberOf(get(d, "dwFreeCLusters"));
    var used = 1 - fraction(freeC, totalC);
    if (isNaN(used)) used = 1 - fraction(bytesOfText(get(d, "qwFreeBytes")), bytesOfText(get(d, "qwTotalBytes")));
    var box = el("div", { "class": "disk" });
    box.appendChild(meter(el("span", { "class": "mono" }, fact(get(d, "name"))), used, "the part in use",
      ["free ", fact(get(d, "qwFreeBytes")), " of ", fact(get(d, "qwTotalBytes"))]));
    box.appendChild(el("div", { "class": "muted" }, "clusters: ", fact(get(d, "dwFreeCLusters"), "dwFreeCLusters"), " free of ",
      fact(get(d, "dwTotalCluster"), "dwTotalCluster"), " \u00b7 sectors per cluster: ", fact(get(d, "dwSectPerClust"), "dwSectPerClust"),
      " \u00b7 bytes per sector: ", fact(get(d, "dwBytesPerSect"), "dwBytesPerSect")));
    c.appendChild(box);
  });
  append(c, drives.rest);
  c.appendChild(tableTools("disks", function () {
    return [DISK_COLUMNS].concat(list(get(disk, "info")).map(function (d) {
      return DISK_COLUMNS.map(function (k) { return get(d, k); });
    }));
  }));
  return c;
}

function renderNet(report) {
  var net = get(report, "net");
  if (net === undefined) return null;
  var all = list(get(net, "networkCard", "list")), adapters = capped(all, ROWS_AT_ONCE, "adapters");
  var c = card("Network adapters", shown(get(net, "networkCard", "count")), "network");
  if (!all.length) { c.appendChild(el("div", { "class": "empty" }, "No adapter in the report.")); return c; }
  var tbody = el("tbody");
  adapters.items.forEach(function (a) {
    var status = shown(get(a, "status"));
    var addrs = capped(list(get(a, "IP", "list")), ROWS_AT_ONCE, "addresses");
    tbody.appendChild(el("tr", null,
      el("td", { "class": "num" }, fact(get(a, "ID"), "ID")),
      el("td", null, fact(get(a, "name"))),
      el("td", { "class": "mono" }, fact(get(a, "type"))),
      el("td", { "class": status === "avtive" ? "status-up" : "status-down" }, fact(get(a, "status")),
        status === "avtive" ? el("span", { "class": "muted" }, " (up)") : status === "unactive" ? el("span", { "class": "muted" }, " (not up)") : null),
      el("td", { "class": "mono" }, addrs.items.length ? addrs.items.map(function (ip) {
        return el("div", null, fact(get(ip, "addr")), el("span", { "class": "muted" }, " ", fact(get(ip, "family"))));
      }) : el("span", { "class": "empty" }, "no address"), addrs.rest)));
  });
  c.appendChild(el("table", { id: "network-table" }, el("thead", null, el("tr", null, el("th", { "class": "num" }, "ID (adapter index)"),
    el("th", null, "Adapter"), el("th", null, "Type"), el("th", null, "Status"), el("th", null, "Addresses (family)"))), tbody));
  append(c, adapters.rest);
  c.appendChild(tableTools("adapters", function () {
    return [["ID", "name", "type", "status", "addresses"]].concat(all.map(function (a) {
      return [get(a, "ID"), get(a, "name"), get(a, "type"), get(a, "status"),
              list(get(a, "IP", "list")).map(function (ip) { return shown(get(ip, "family")) + " " + shown(get(ip, "addr")); }).join("; ")];
    }));
  }));
  return c;
}

function renderMedia(report, logInfo) {
  var media = get(report, "media");
  if (media === undefined) return null;
  var c = card("Display adapters and audio", undefined, "media");
  var display = get(media, "displayCard");
  var names = capped(list(get(display, "info")), ROWS_AT_ONCE, "display adapters");
  var mem = get(display, "mem");
  c.appendChild(el("h3", null, "Display adapters (", get(display, "count") === undefined ? "?" : fact(get(display, "count"), "count"), ")"));
  c.appendChild(names.items.length ? el("ul", { id: "display-adapters" }, names.items.map(function (d) { return el("li", null, fact(get(d, "name"))); }))
                                   : el("div", { "class": "empty" }, "No display adapter in the report."));
  append(c, names.rest);
  c.appendChild(facts([["Video memory (total)", fact(get(mem, "totalMemory"))], ["Video memory (dedicated)", fact(get(mem, "dedicateMemory"))]]));
  ["playout", "recording"].forEach(function (dir) {
    var d = get(media, "audio", dir), devices = capped(list(get(d, "list")), ROWS_AT_ONCE, "devices");
    c.appendChild(el("h3", null, (dir === "playout" ? "Audio playout" : "Audio recording") + " (",
      get(d, "count") === undefined ? "?" : fact(get(d, "count"), "count"), ")"));
    if (!devices.items.length) { c.appendChild(el("div", { "class": "empty" }, "No device.")); return; }
    var tbody = el("tbody");
    devices.items.forEach(function (dev) {
      var ch = get(dev, "wChannels"), formats = get(dev, "dwFormats");
      tbody.appendChild(el("tr", null, el("td", null, fact(get(dev, "name"))),
        el("td", null, ch === undefined ? el("span", { "class": "empty" }, "no wave device") :
          [fact(ch, "wChannels"), isNum(ch) ? (ch.value === 1 ? " (mono)" : ch.value === 2 ? " (stereo)" : ch.value === 0 ? " (unreadable)" : "") : ""]),
        el("td", { "class": "formats" }, formats === undefined ? "" : Array.isArray(formats) ?
          (formats.length ? capped(formats, ROWS_AT_ONCE, "formats").items.map(function (f) { return el("div", null, fact(f)); })
                          : el("span", { "class": "empty" }, "none")) : fact(formats))));
    });
    c.appendChild(el("table", { "class": "audio-table", "data-direction": dir }, el("thead", null, el("tr", null, el("th", null, "Device"),
      el("th", null, "wChannels (1 mono, 2 stereo)"), el("th", null, "dwFormats (rate, channels, sample size)"))), tbody));
    append(c, devices.rest);
    c.appendChild(tableTools("audio-" + dir, function () {
      return [["name", "wChannels", "dwFormats"]].concat(list(get(d, "list")).map(function (dev) {
        return [get(dev, "name"), get(dev, "wChannels"), list(get(dev, "dwFormats")).map(shown).join("; ")];
      }));
    }));
  });
  var camera = get(media, "camera");
  c.appendChild(el("div", { "class": "muted" }, "Video inputs: ", fact(get(camera, "count"), "count"), " (not queried by the library)"));
  var lines = logInfo && logInfo.read.stages.media ? logInfo.read.stages.media.lines : [];
  if (lines.length) c.appendChild(el("div", null, "The log has for this stage:", logLines(lines)));
  return c;
}

// Device classes folded, each with its count of devices.
function renderDevices(report, logInfo) {
  var classes = get(report, "devices");
  if (classes === undefined) return null;
  var c = card("Device classes", Array.isArray(classes) ? String(classes.length) : "?", "devices");
  var all = capped(list(classes), ROWS_AT_ONCE, "device classes");
  if (!all.items.length) { c.appendChild(el("div", { "class": "empty" }, "No device class in the report.")); return c; }
  var total = 0;
  all.items.forEach(function (cls) { total += list(get(cls, "list")).length; });
  c.appendChild(el("div", { "class": "muted" }, total + " devices in " + list(classes).length + " classes; open a class to see its devices."));
  var cutNotes = shortened.classNotes(shortened.fromLog(logInfo), list(classes));
  all.items.forEach(function (cls, i) {
    var devs = capped(list(get(cls, "list")), ROWS_AT_ONCE, "devices");
    c.appendChild(el("details", { "class": "devclass", "data-index": String(i) },
      el("summary", null, el("strong", null, fact(get(cls, "class"))), " \u2014 ", fact(get(cls, "desc")),
        el("span", { "class": "muted mono" }, " ", fact(get(cls, "guid"))), el("span", { "class": "muted" }, " (" + list(get(cls, "list")).length + ")"),
        cutNotes[i] ? el("span", { "class": "shortened" }, " \u2014 " + cutNotes[i]) : null),
      el("ul", null, devs.items.map(function (d, j) { return el("li", { "class": "device", "data-index": String(j) }, fact(d)); })), devs.rest));
  });
  append(c, all.rest);
  c.appendChild(tableTools("devices", function () {
    var rows = [["class", "desc", "guid", "device"]];
    list(classes).forEach(function (cls) {
      var devs = list(get(cls, "list"));
      if (!devs.length) rows.push([get(cls, "class"), get(cls, "desc"), get(cls, "guid"), undefined]);
      devs.forEach(function (d) { rows.push([get(cls, "class"), get(cls, "desc"), get(cls, "guid"), d]); });
    });
    return rows;
  }));
  return c;
}

// ---------------------------------------------------------------- processes

// The process table, sortable by name, CPU and memory; the heaviest as bars.
// Rows beyond ROWS_AT_ONCE come in steps, on request.
var processSort = { key: "order", descending: false };
var nameOrder = new Intl.Collator(undefined, { sensitivity: "base" }).compare;
var PROCESS_COLUMNS = [
  ["order", "#", true, "the place in the report"],
  ["name", "Name", false, "the process's file name"],
  ["cpu", "cpu_usage (%)", true, "share of the whole machine's CPU time over one second, in percent"],
  ["mem", "mem (working set)", true, "the working set: physical memory in use by the process"],
  ["vmem", "vmem (committed)", true, "the committed private memory of the process"]
];

function renderProcesses(report, logInfo) {
  var proc = get(report, "process");
  if (proc === undefined) return null;
  var all = list(get(proc, "process", "info")), entries = new Array(all.length);
  for (var i = 0; i < all.length; i++) {
    var p = all[i];
    entries[i] = { p: p, order: i, name: shown(get(p, "name")) || "", cpu: numberOf(get(p, "cpu_usage")),
                   mem: bytesOfText(get(p, "mem")), vmem: bytesOfText(get(p, "vmem")) };
  }
  var noCpu = cpuNotMeasured(logInfo);
  var c = card("Processes", shown(get(proc, "process", "count")), "processes");
  var cutNote = shortened.processNote(shortened.fromLog(logInfo), all.length);
  if (cutNote) c.appendChild(el("div", { "class": "shortened", id: "process-shortened" }, cutNote));
  c.appendChild(el("div", { "class": "muted" }, "Total CPU usage ", totalCpuFact(get(proc, "totalCpuUsage"), logInfo),
    " \u00b7 physical memory load ", percentFact(get(proc, "phyMemUsage"), "phyMemUsage"),
    " \u00b7 cpu_usage is the share of the whole machine over one second"));
  var lines = logInfo && logInfo.read.stages.process ? logInfo.read.stages.process.lines : [];
  if (lines.length) c.appendChild(el("div", null, "The log has for this stage:", logLines(lines)));
  c.appendChild(el("div", { "class": "grid" }, heaviest(entries, "mem", "Most memory (working set)", false),
    heaviest(entries, "cpu", "Most CPU", noCpu)));
  var table = el("table", { id: "process-table" });
  var head = el("tr");
  PROCESS_COLUMNS.forEach(function (col) {
    var b = el("button", { type: "button", "data-sort": col[0], title: col[3] }, col[1]);
    b.addEventListener("click", function () { sortProcesses(col[0]); });
    head.appendChild(el("th", { "class": col[2] ? "num" : "" }, b));
  });
  table.appendChild(el("thead", null, head));
  var tbody = el("tbody");
  table.appendChild(tbody);
  c.appendChild(table);
  var more = el("div", { id: "process-more" });
  c.appendChild(more);
  c.appendChild(tableTools("processes", function () {
    return [PROCESS_COLUMNS.map(function (col) { return col[1]; })].concat(c._table.sorted.map(function (e) {
      return [String(e.order + 1), get(e.p, "name"), get(e.p, "cpu_usage"), get(e.p, "mem"), get(e.p, "vmem")];
    }));
  }));
  c._table = { entries: entries, tbody: tbody, head: head, more: more, noCpu: noCpu, sorted: null, shown: 0, filter: null };
  fillProcessRows(c);
  return c;
}
function heaviest(entries, key, title, noCpu) {
  var box = el("div", { "class": "heaviest", "data-by": key }, el("h3", null, title));
  if (noCpu) { box.appendChild(el("div", { "class": "empty" }, "CPU usage could not be measured in this call.")); return box; }
  var top = entries.filter(function (e) { return e[key] > 0 && isFinite(e[key]); }).sort(function (a, b) { return b[key] - a[key]; }).slice(0, 10);
  if (!top.length) { box.appendChild(el("div", { "class": "empty" }, key === "cpu" ? "No process used measurable CPU time." : "No figures.")); return box; }
  var grid = el("div", { "class": "heavy" }), max = top[0][key];
  box.appendChild(el("div", { "class": "muted" }, key === "cpu" ? "Each bar: the process's cpu_usage against the largest shown."
                                                                  : "Each bar: the process's working set against the largest shown."));
  top.forEach(function (e) {
    var fill = el("div", { "class": "fill" });
    fill.style.width = (e[key] / max * 100).toFixed(1) + "%";
    grid.appendChild(el("span", null, fact(get(e.p, "name"))));
    grid.appendChild(el("div", { "class": "track", title: (e[key] / max * 100).toFixed(0) + "% of the largest" }, fill));
    grid.appendChild(el("span", { "class": "num" }, key === "cpu" ? [fact(get(e.p, "cpu_usage"), "cpu_usage"), " %"] : fact(get(e.p, key))));
  });
  box.appendChild(grid);
  return box;
}
function compareBy(key) {
  if (key === "name") return function (a, b) { return nameOrder(a.name, b.name) || a.order - b.order; };
  return function (a, b) {
    var x = isNaN(a[key]) ? -Infinity : a[key], y = isNaN(b[key]) ? -Infinity : b[key];
    return x === y ? a.order - b.order : x < y ? -1 : 1;
  };
}
function processRow(e, noCpu) {
  var cpu = get(e.p, "cpu_usage");
  return el("tr", null, el("td", { "class": "num muted" }, String(e.order + 1)), el("td", { "class": "pname" }, fact(get(e.p, "name"))),
    el("td", { "class": "num" }, noCpu && isNum(cpu) && cpu.value === 0 ? notMeasured() : fact(cpu, "cpu_usage")),
    el("td", { "class": "num" }, fact(get(e.p, "mem"))), el("td", { "class": "num" }, fact(get(e.p, "vmem"))));
}
// Sorts (and filters) the entries and shows the first ROWS_AT_ONCE of them.
function fillProcessRows(c) {
  var t = c._table;
  var sorted = t.entries.slice().sort(compareBy(processSort.key));
  if (processSort.descending) sorted.reverse();
  if (t.filter) sorted = sorted.filter(t.filter);
  t.sorted = sorted;
  t.shown = 0;
  t.tbody.replaceChildren();
  showMoreRows(c);
  Array.prototype.forEach.call(t.head.querySelectorAll("button"), function (b) {
    var active = b.getAttribute("data-sort") === processSort.key;
    b.className = active ? "active" : "";
    b.setAttribute("aria-sort", active ? (processSort.descending ? "descending" : "ascending") : "none");
  });
}
function showMoreRows(c) {
  var t = c._table, rows = document.createDocumentFragment(), end = Math.min(t.sorted.length, t.shown + ROWS_AT_ONCE);
  for (var i = t.shown; i < end; i++) rows.appendChild(processRow(t.sorted[i], t.noCpu));
  t.tbody.appendChild(rows);
  t.shown = end;
  t.more.replaceChildren();
  if (t.shown < t.sorted.length) {
    var rest = t.sorted.length - t.shown;
    var button = el("button", { type: "button", id: "process-show-more" }, "Show the next " + Math.min(rest, ROWS_AT_ONCE));
    button.addEventListener("click", function () { showMoreRows(c); });
    t.more.appendChild(el("div", { "class": "not-shown" }, rest + " more processes not shown (" + t.shown + " of " + t.sorted.length +
      " shown; more than any report holds). ", button));
  }
}
// Name sorts A to Z first; figures heaviest first; a second click turns the order round.
function sortProcesses(key) {
  if (processSort.key === key) processSort.descending = !processSort.descending;
  else processSort = { key: key, descending: key === "cpu" || key === "mem" || key === "vmem" };
  var c = document.getElementById("processes");
  if (c && c._table) fillProcessRows(c);
}
function resetProcessSort() { processSort = { key: "order", descending: false }; }

// ---------------------------------------------------------------- find

var shownReport = null;   // the report on the page, for the filter
function findBox() {
  var input = el("input", { type: "search", id: "find", placeholder: "process, device or device class", size: "32" });
  var count = el("span", { id: "find-count", "class": "muted" });
  input.addEventListener("input", function () { applyFind(input.value); });
  return el("div", { "class": "find" }, el("label", null, "Find: ", input), " ", count);
}
// Shows only the processes, device classes and devices whose names hold the text.
function applyFind(query) {
  if (!shownReport) return;
  var found = find.findInReport(shownReport, query), all = found.query === "";
  var procs = document.getElementById("processes");
  if (procs && procs._table) {
    var wanted = new Set(found.processes.map(function (p) { return p.index; }));
    procs._table.filter = all ? null : function (e) { return wanted.has(e.order); };
    fillProcessRows(procs);
  }
  var classes = Object.create(null);
  found.classes.forEach(function (f) { classes[f.index] = f; });
  Array.prototype.forEach.call(document.querySelectorAll("#devices details.devclass"), function (d) {
    var f = classes[d.getAttribute("data-index")];
    d.hidden = !f;
    if (!f) return;
    var devices = new Set(f.devices.map(function (x) { return x.index; }));
    Array.prototype.forEach.call(d.querySelectorAll("li.device"), function (li) {
      li.hidden = !all && !f.matched && !devices.has(Number(li.getAttribute("data-index")));
    });
    d.open = !all && (f.devices.length > 0 || f.matched);
  });
  document.getElementById("find-count").textContent = all ? "" :
    found.count.processes + " processes, " + found.count.classes + " device classes and " + found.count.devices + " devices match.";
}

// ---------------------------------------------------------------- comparison

var GROUP_TITLES = { facts: "The machine and its configuration", moving: "Figures that move between any two calls" };
function stepNodes(s) {
  return [s.what + " ", s.name === undefined ? el("span", { "class": "empty" }, "(no name)") : quoted(s.name),
          s.sameNamed > 1 && s.occurrence !== undefined ? " #" + s.occurrence : ""];
}
function changeValue(v) {
  if (v === undefined) return el("span", { "class": "empty" }, "\u2014");
  if (typeof v === "number") return String(v);
  if (isObj(v) || Array.isArray(v)) return el("span", { "class": "muted" }, "(present)");
  return fact(v);
}
// `marks`: whether the earlier and this report are redacted; a name of the
// Where column may come from either, so it is marked when both are.
function changesTable(changes, id, marks) {
  var tbody = el("tbody");
  changes.forEach(function (c) {
    var where = whileMarking(marks.old && marks.new, function () {
      var nodes = [value(c.section)];
      c.item.forEach(function (s) { nodes.push(" \u203a ", stepNodes(s)); });
      return nodes;
    });
    tbody.appendChild(el("tr", { "class": "change " + c.kind },
      el("td", null, where), el("td", { "class": "mono" }, c.key === undefined ? "" : c.key), el("td", null, c.kind),
      el("td", { "class": "old" }, whileMarking(marks.old, function () { return changeValue(c.old); })),
      el("td", { "class": "new" }, whileMarking(marks.new, function () { return changeValue(c.new); }))));
  });
  return el("table", { id: id }, el("thead", null, el("tr", null, el("th", null, "Where"), el("th", null, "Member"), el("th", null, "Change"),
    el("th", null, "Earlier report"), el("th", null, "This report"))), tbody);
}
// The comparison of the report shown (the newer) with an earlier one: first
// what identifies the machine and its configuration, then the moving figures, folded.
function renderComparison(oldReport, newReport, oldSource, newSource, cuts) {
  var cut = shortened.withoutLeftOut(compare.compareReports(oldReport, newReport), cuts && cuts.old, cuts && cuts.new), result = cut.result;
  var marks = { old: redacted.isRedacted(oldReport), new: redacted.isRedacted(newReport) };
  var c = card("Comparison", undefined, "comparison");
  c.appendChild(whileMarking(false, function () {
    return el("div", { "class": "muted" }, "This report (", value(newSource), ") against the earlier report (", value(oldSource), ").");
  }));
  var sections = el("div", { id: "comparison-sections" });
  if (result.onlyInOld.length) sections.appendChild(el("div", null, "Only in the earlier report: " + result.onlyInOld.join(", ")));
  if (result.onlyInNew.length) sections.appendChild(el("div", null, "Only in this report: " + result.onlyInNew.join(", ")));
  if (!result.onlyInOld.length && !result.onlyInNew.length) sections.appendChild(el("div", { "class": "muted" }, "Both reports have the same sections."));
  if (cut.hidden) sections.appendChild(el("div", { id: "comparison-shortened" }, cut.hidden + " differences in the process list or device names are not listed: a shortened list (the report was too long for the result buffer) explains them."));
  c.appendChild(sections);
  var facts = el("div", { id: "comparison-facts" }, el("h3", null, GROUP_TITLES.facts + " (" + result.facts.length + " changes)"));
  facts.appendChild(result.facts.length ? changesTable(result.facts, "facts-table", marks)
    : el("div", { "class": "empty" }, "No change in the machine and its configuration."));
  c.appendChild(facts);
  var moving = el("details", { id: "comparison-moving" }, el("summary", null, GROUP_TITLES.moving + " (" + result.moving.length + " changes)"));
  moving.appendChild(result.moving.length ? changesTable(result.moving, "moving-table", marks) : el("div", { "class": "empty" }, "None."));
  c.appendChild(moving);
  c.appendChild(tableTools("comparison", function () {
    return [["group", "change"]].concat(result.facts.concat(result.moving).map(function (ch) { return [ch.group, compare.changeText(ch)]; }));
  }));
  return c;
}

// ---------------------------------------------------------------- log

// The host rewrites the report only: the log's texts are never placeholders.
function renderLog(logInfo, source, onChoose) {
  return whileMarking(false, function () { return logCard(logInfo, source, onChoose); });
}
function logCard(logInfo, source, onChoose) {
  var c = card("Diagnostic log", undefined, "log");
  if (!logInfo) { c.appendChild(el("div", { "class": "empty" }, "No log given.")); return c; }
  var blocks = logInfo.blocks;
  c.appendChild(el("div", { "class": "muted" }, "From ", value(source), ". " + (blocks.length > 1
    ? "It holds " + blocks.length + " calls; the reasons above come from the one shown here (the last, unless another is chosen)."
    : "")));
  if (blocks.length > 1) {
    // The call whose report is loaded is not always the last in the file.
    var choice = el("select", { id: "log-block" });
    blocks.forEach(function (b, i) {
      var option = el("option", { value: String(i) }, "call " + (i + 1) + (b.timestamp ? " \u2014 " + b.timestamp : ""));
      if (i === logInfo.index) option.selected = true;
      choice.appendChild(option);
    });
    choice.addEventListener("change", function () { onChoose(Number(choice.value)); });
    c.appendChild(el("label", null, "Block: ", choice));
  }
  var b = logInfo.block, lines = (b.timestamp ? [b.timestamp] : []).concat(b.lines);
  while (lines.length && /^\s*$/.test(lines[lines.length - 1])) lines.pop();
  var pre = el("pre", { "class": "log", id: "log-text" });
  lines.forEach(function (l, i) { pre.appendChild(value(l)); if (i < lines.length - 1) pre.appendChild(document.createTextNode("\n")); });
  c.appendChild(pre);
  return c;
}

// ---------------------------------------------------------------- page

// Said once at the top of a redacted report: what its placeholders stand for.
function redactedNote() {
  return el("div", { "class": "message note", id: "redacted-note" }, el("strong", null, "This report was redacted by the host. "),
    "vantrel-query.exe --redact replaced the computer name by ", el("span", { "class": "redacted" }, "[computer]"),
    ", the user name by ", el("span", { "class": "redacted" }, "[user]"),
    " (also where either stood inside another text) and every network address except loopback by a numbered placeholder of the same family and range, " +
    "marked \u201credacted\u201d here; a hardware address inside another text became 02-00-00-00-00-N. " +
    "The same name or address has the same placeholder throughout the report, so two redacted reports can be compared, but the real names and addresses are not in it. " +
    "Everything else is as the machine wrote it: names people gave their devices and the names of running programs can still say who uses the machine.");
}

// The report's parts; `comparison` is { report, source, ownSource } when an earlier report is loaded.
function renderReport(view, report, logInfo, logSource, onChoose, comparison) {
  shownReport = report;
  markPlaceholders(report);
  if (marking) view.appendChild(redactedNote());
  [renderOverview(report, logInfo), renderHeader(report), renderMemory(report, logInfo), renderDisks(report), renderNet(report),
   renderMedia(report, logInfo), renderDevices(report, logInfo), renderProcesses(report, logInfo), renderLog(logInfo, logSource, onChoose)].forEach(function (c) {
    if (c) view.appendChild(c);
  });
  if (comparison) view.insertBefore(renderComparison(comparison.report, report, comparison.source, comparison.ownSource, comparison.cuts),
                                  view.children[marking ? 2 : 1] || null);
}

module.exports = { el: el, append: append, value: value, quoted: quoted, markPlaceholders: markPlaceholders, fact: fact, card: card, setMessage: setMessage,
                   renderReport: renderReport, renderLog: renderLog, sortProcesses: sortProcesses, resetProcessSort: resetProcessSort,
                   fillProcessRows: fillProcessRows, applyFind: applyFind, noteNode: noteNode,
                   tableRows: function (name) { return tableRows[name] ? tableRows[name]() : null; } };
