"use strict";
// The sections of one report as the page shows them: the overview at the
// top, the machine, memory, disks, network and display adapters, audio,
// device classes and the log. Each takes the element kit `k` of the report
// (elements.js) and the page's table registry `tables` (table_tools.js).
//
// API
//   overview(k, report, logInfo, findBox, logChooser) the "At a glance" card
//   machine(k, report), memory(k, report, logInfo), disks(k, report, tables),
//   network(k, report, tables, logInfo), media(k, report, logInfo, tables),
//   devices(k, report, tables, logInfo)         null when the report lacks the section
//   logCard(logInfo, source, chooser)           the log's card (its texts are never placeholders)
//   logChooser(logInfo, onChoose)               the block chooser of a log of several calls, or null
//   redactedNote()                              what a redacted report's placeholders stand for

const { el, append, kit, facts, fraction, meter, capped } = require("./elements.js");
const { get, list, shown, isNum, hasSection, SECTION_ORDER } = require("./report_values.js");
const shape = require("./shape.js");
const logs = require("./log.js");
const { tableTools } = require("./table_tools.js");
const { ROWS_AT_ONCE, cpuNotMeasured, percentFact, totalCpuFact } = require("./process_table.js");
const shortened = require("./shortened.js");

const { numberOf, bytesOfText } = shape;
const SECTION_CARD = { media: "media", process: "processes", coreDevice: "disks", system: "machine", net: "network", devices: "devices" };

// What the reader is told first: when the report was taken, every failure
// the report or its log shows, the log's block chooser, links to each part and the filter.
function overview(k, report, logInfo, findBox, chooser) {
  const c = k.card("At a glance", undefined, "sections");
  const taken = logInfo ? logs.takenAt(logInfo.block) : "";
  c.appendChild(el("div", { id: "taken" }, taken ? ["Taken ", el("strong", null, taken), " (the machine's local time, from the log's time stamp)"]
    : el("span", { "class": "muted" }, logInfo ? "The log block has no time stamp." : "Load the log (device_log_debug.txt) to see when the report was taken.")));
  if (chooser) c.appendChild(el("div", { id: "log-choice" }, "The log holds " + logInfo.blocks.length +
    " calls; the time and the reasons here come from the block chosen: ", chooser));
  const chips = el("div", { "class": "chips" }), absent = [];
  SECTION_ORDER.forEach((key) => {
    const present = hasSection(report, key);
    chips.appendChild(el("a", { "class": "chip " + (present ? "present" : "absent"), href: "#" + (present ? SECTION_CARD[key] : "absent-" + key) },
      key + (present ? "" : " \u2014 absent")));
    if (!present) absent.push(key);
  });
  c.appendChild(chips);
  const failures = el("div", { id: "failures" });
  if (absent.length) {
    failures.appendChild(el("ul", { "class": "absent-list", id: "absent-sections" }, absent.map((key) => {
      const r = logs.reasonFor(key, logInfo);
      return el("li", { id: "absent-" + key },
        el("strong", null, "\u201c" + key + "\u201d (" + shape.SECTION_TITLES[key] + ") is absent. "), r.text, k.logLines(r.lines));
    })));
  } else failures.appendChild(el("div", { "class": "muted" }, "Every section is present."));
  if (cpuNotMeasured(logInfo)) {
    failures.appendChild(el("div", { "class": "failure", id: "cpu-not-measured" }, "CPU usage could not be measured in this call: every usage figure is 0. The log says:",
      k.logLines([logs.CPU_NOT_MEASURED])));
  }
  const cut = shortened.fromLog(logInfo), cutText = shortened.glanceText(cut);
  if (cutText) failures.appendChild(el("div", { "class": "failure", id: "shortened-lists" }, cutText, k.logLines(cut.lines)));
  const others = logs.failureLines(logInfo, absent, cut ? cut.lines : []);
  if (others.length) failures.appendChild(el("div", { "class": "failure", id: "log-failures" }, "The log also reports:", k.logLines(others)));
  c.appendChild(failures);
  c.appendChild(jumpLinks(report, logInfo));
  c.appendChild(findBox);
  return c;
}
function jumpLinks(report, logInfo) {
  const parts = [["machine", "Machine", true], ["memory", "Memory", hasSection(get(report, "coreDevice"), "mem") || hasSection(report, "process")],
    ["disks", "Disks", get(report, "coreDevice", "disk") !== undefined, list(get(report, "coreDevice", "disk", "info")).length],
    ["network", "Network adapters", hasSection(report, "net"), list(get(report, "net", "networkCard", "list")).length],
    ["media", "Display and audio", hasSection(report, "media")],
    ["devices", "Device classes", hasSection(report, "devices"), list(get(report, "devices")).length],
    ["processes", "Processes", hasSection(report, "process"), list(get(report, "process", "process", "info")).length],
    ["log", "Log", true, logInfo ? undefined : "none"]];
  const nav = el("nav", { id: "jump", "class": "jump" }, "Go to: ");
  parts.filter((p) => p[2]).forEach((p, i) => {
    if (i) nav.appendChild(document.createTextNode(" \u00b7 "));
    nav.appendChild(el("a", { href: "#" + p[0] }, p[1] + (p[3] !== undefined ? " (" + p[3] + ")" : "")));
  });
  return nav;
}

function machine(k, report) {
  const os = get(report, "system", "os"), name = get(report, "system", "name"), dir = get(report, "system", "dir");
  const cpu = get(report, "coreDevice", "cpu");
  const c = k.card("Machine", undefined, "machine");
  const bitsValue = get(os, "osBit"), bits = numberOf(bitsValue);
  const osText = shown(get(os, "osVersion"));
  c.appendChild(el("div", { "class": "headline", id: "os-name" },
    osText === undefined ? el("span", { "class": "missing" }, "operating system not in the report")
      : osText.trim() === "" ? el("span", { "class": "empty" }, "(no Windows name in the report)") : k.value(osText),
    bitsValue !== undefined ? el("span", { "class": "muted" }, " \u00b7 osBit ", k.fact(bitsValue, "osBit"),
      bits === 64 ? " (64-bit Windows)" : bits === 32 ? " (32-bit Windows)" : "") : null));
  const freq = get(cpu, "freq");
  c.appendChild(el("div", { "class": "grid" },
    facts([["Computer", k.fact(get(name, "computerName"))], ["User", k.fact(get(name, "userName"))],
           ["System folder", k.fact(get(dir, "sysDir"))], ["Windows folder", k.fact(get(dir, "winDir"))]]),
    facts([["Processor", k.fact(get(cpu, "brand"))], ["Vendor", k.fact(get(cpu, "vendor"))],
           ["Processors", k.fact(get(cpu, "num"), "num")],
           ["Measured clock", freq === undefined ? k.fact(freq) : [k.fact(freq, "freq"), " GHz"]],
           ["Type", k.fact(get(cpu, "type"))], ["Architecture", k.fact(get(cpu, "arch"))]])));
  return c;
}

function memory(k, report, logInfo) {
  const mem = get(report, "coreDevice", "mem"), proc = get(report, "process");
  if (mem === undefined && proc === undefined) return null;
  const c = k.card("Memory and page file", undefined, "memory");
  function textBar(what, totalKey, availKey) {
    const total = get(mem, totalKey), avail = get(mem, availKey);
    const used = 1 - fraction(bytesOfText(avail), bytesOfText(total));
    return meter(what, used, "the part in use", ["available ", k.fact(avail), " of ", k.fact(total)]);
  }
  if (mem !== undefined) {
    c.appendChild(textBar("Physical memory", "totalPhys", "availPhys"));
    c.appendChild(textBar("Virtual address space of the host", "totalVirtual", "availVirtual"));
    const tp = get(mem, "totalPageFile"), ap = get(mem, "availPageFile");
    c.appendChild(meter("Page file (commit limit)", 1 - fraction(numberOf(ap), numberOf(tp)), "the part committed",
      ["available ", bytesFact(k, ap, "availPageFile"), " of ", bytesFact(k, tp, "totalPageFile")]));
    c.appendChild(facts([["Page size", k.fact(get(mem, "pageSize"))]]));
  }
  if (proc !== undefined) {
    c.appendChild(facts([["Physical memory load", percentFact(k, get(proc, "phyMemUsage"), "phyMemUsage")],
                         ["Total CPU usage", totalCpuFact(k, get(proc, "totalCpuUsage"), logInfo)]]));
  }
  return c;
}
// A byte count the report gives as a number: its digits, with a rounded
// reading beside them.
function bytesFact(k, v, key) {
  if (!isNum(v)) return k.fact(v);
  const problem = shape.rangeProblem(key, v), b = v.value, units = [["GB", 1073741824], ["MB", 1048576], ["KB", 1024]];
  if (problem) return k.impossible(el("span", null, k.value(v.raw), " bytes"), problem);
  for (const [unit, size] of units) {
    if (b >= size) return [k.value(v.raw), " bytes (\u2248 " + (b / size).toFixed(2) + " " + unit + ")"];
  }
  return [k.value(v.raw), " bytes"];
}

const DISK_COLUMNS = ["name", "qwTotalBytes", "qwFreeBytes", "dwTotalCluster", "dwFreeCLusters", "dwSectPerClust", "dwBytesPerSect"];
function disks(k, report, tables) {
  const disk = get(report, "coreDevice", "disk");
  if (disk === undefined) return null;
  const drives = capped(list(get(disk, "info")), ROWS_AT_ONCE, "drives");
  const c = k.card("Disks", undefined, "disks");
  c.appendChild(el("div", { "class": "muted" }, "Fixed drives listed: " + list(get(disk, "info")).length + " \u00b7 drive letters counted: ",
    get(disk, "count") === undefined ? "?" : k.fact(get(disk, "count"), "count")));
  if (!drives.items.length) c.appendChild(el("div", { "class": "empty" }, "No fixed drive in the report."));
  drives.items.forEach((d) => {
    const totalC = numberOf(get(d, "dwTotalCluster")), freeC = numberOf(get(d, "dwFreeCLusters"));
    let used = 1 - fraction(freeC, totalC);
    if (isNaN(used)) used = 1 - fraction(bytesOfText(get(d, "qwFreeBytes")), bytesOfText(get(d, "qwTotalBytes")));
    const box = el("div", { "class": "disk" });
    box.appendChild(meter(el("span", { "class": "mono" }, k.fact(get(d, "name"))), used, "the part in use",
      ["free ", k.fact(get(d, "qwFreeBytes")), " of ", k.fact(get(d, "qwTotalBytes"))]));
    box.appendChild(el("div", { "class": "muted" }, "clusters: ", k.fact(get(d, "dwFreeCLusters"), "dwFreeCLusters"), " free of ",
      k.fact(get(d, "dwTotalCluster"), "dwTotalCluster"), " \u00b7 sectors per cluster: ", k.fact(get(d, "dwSectPerClust"), "dwSectPerClust"),
      " \u00b7 bytes per sector: ", k.fact(get(d, "dwBytesPerSect"), "dwBytesPerSect")));
    c.appendChild(box);
  });
  append(c, drives.rest);
  c.appendChild(tableTools(tables, "disks", () => [DISK_COLUMNS].concat(list(get(disk, "info")).map((d) => DISK_COLUMNS.map((key) => get(d, key))))));
  return c;
}

function network(k, report, tables, logInfo) {
  const net = get(report, "net");
  if (net === undefined) return null;
  const all = list(get(net, "networkCard", "list")), adapters = capped(all, ROWS_AT_ONCE, "adapters");
  const c = k.card("Network adapters", shown(get(net, "networkCard", "count")), "network");
  const cut = shortened.fromLog(logInfo);
  cutNote(c, shortened.listNote(cut, "network adapters"), "adapters-shortened");
  if (!all.length) { c.appendChild(el("div", { "class": "empty" }, "No adapter in the report.")); return c; }
  const tbody = el("tbody");
  adapters.items.forEach((a) => {
    const status = shown(get(a, "status"));
    const addrs = capped(list(get(a, "IP", "list")), ROWS_AT_ONCE, "addresses");
    tbody.appendChild(el("tr", null,
      el("td", { "class": "num" }, k.fact(get(a, "ID"), "ID")),
      el("td", null, k.fact(get(a, "name"))),
      el("td", { "class": "mono" }, k.fact(get(a, "type"))),
      el("td", { "class": status === "avtive" ? "status-up" : "status-down" }, k.fact(get(a, "status")),
        status === "avtive" ? el("span", { "class": "muted" }, " (up)") : status === "unactive" ? el("span", { "class": "muted" }, " (not up)") : null),
      el("td", { "class": "mono" }, addressesNote(cut, get(a, "ID")), addrs.items.length ? addrs.items.map((ip) =>
        el("div", null, k.fact(get(ip, "addr")), el("span", { "class": "muted" }, " ", k.fact(get(ip, "family"))))
      ) : el("span", { "class": "empty" }, "no address"), addrs.rest)));
  });
  c.appendChild(el("table", { id: "network-table" }, el("thead", null, el("tr", null, el("th", { "class": "num" }, "ID (adapter index)"),
    el("th", null, "Adapter"), el("th", null, "Type"), el("th", null, "Status"), el("th", null, "Addresses (family)"))), tbody));
  append(c, adapters.rest);
  c.appendChild(tableTools(tables, "adapters", () => [["ID", "name", "type", "status", "addresses"]].concat(all.map((a) =>
    [get(a, "ID"), get(a, "name"), get(a, "type"), get(a, "status"),
     list(get(a, "IP", "list")).map((ip) => shown(get(ip, "family")) + " " + shown(get(ip, "addr"))).join("; ")]))));
  return c;
}

function media(k, report, logInfo, tables) {
  const m = get(report, "media");
  if (m === undefined) return null;
  const c = k.card("Display adapters and audio", undefined, "media");
  const cut = shortened.fromLog(logInfo);
  const display = get(m, "displayCard");
  const names = capped(list(get(display, "info")), ROWS_AT_ONCE, "display adapters");
  const mem = get(display, "mem");
  c.appendChild(el("h3", null, "Display adapters (", get(display, "count") === undefined ? "?" : k.fact(get(display, "count"), "count"), ")"));
  cutNote(c, shortened.listNote(cut, "display adapters"), "display-shortened");
  c.appendChild(names.items.length ? el("ul", { id: "display-adapters" }, names.items.map((d) => el("li", null, k.fact(get(d, "name")))))
                                   : el("div", { "class": "empty" }, "No display adapter in the report."));
  append(c, names.rest);
  c.appendChild(facts([["Video memory (total)", k.fact(get(mem, "totalMemory"))], ["Video memory (dedicated)", k.fact(get(mem, "dedicateMemory"))]]));
  ["playout", "recording"].forEach((dir) => {
    const d = get(m, "audio", dir), devices = capped(list(get(d, "list")), ROWS_AT_ONCE, "devices");
    c.appendChild(el("h3", null, (dir === "playout" ? "Audio playout" : "Audio recording") + " (",
      get(d, "count") === undefined ? "?" : k.fact(get(d, "count"), "count"), ")"));
    cutNote(c, shortened.listNote(cut, "audio " + dir + " devices"), dir + "-shortened");
    if (!devices.items.length) { c.appendChild(el("div", { "class": "empty" }, "No device.")); return; }
    const tbody = el("tbody");
    devices.items.forEach((dev) => {
      const ch = get(dev, "wChannels"), formats = get(dev, "dwFormats");
      tbody.appendChild(el("tr", null, el("td", null, k.fact(get(dev, "name"))),
        el("td", null, ch === undefined ? el("span", { "class": "empty" }, "no wave device") :
          [k.fact(ch, "wChannels"), isNum(ch) ? (ch.value === 1 ? " (mono)" : ch.value === 2 ? " (stereo)" : ch.value === 0 ? " (unreadable)" : "") : ""]),
        el("td", { "class": "formats" }, formats === undefined ? "" : Array.isArray(formats) ?
          (formats.length ? capped(formats, ROWS_AT_ONCE, "formats").items.map((f) => el("div", null, k.fact(f)))
                          : el("span", { "class": "empty" }, "none")) : k.fact(formats))));
    });
    c.appendChild(el("table", { "class": "audio-table", "data-direction": dir }, el("thead", null, el("tr", null, el("th", null, "Device"),
      el("th", null, "wChannels (1 mono, 2 stereo)"), el("th", null, "dwFormats (rate, channels, sample size)"))), tbody));
    append(c, devices.rest);
    c.appendChild(tableTools(tables, "audio-" + dir, () => [["name", "wChannels", "dwFormats"]].concat(list(get(d, "list")).map((dev) =>
      [get(dev, "name"), get(dev, "wChannels"), list(get(dev, "dwFormats")).map(shown).join("; ")]))));
  });
  const camera = get(m, "camera");
  c.appendChild(el("div", { "class": "muted" }, "Video inputs: ", k.fact(get(camera, "count"), "count"), " (not queried by the library)"));
  const lines = logInfo && logInfo.read.stages.media ? logInfo.read.stages.media.lines : [];
  if (lines.length) c.appendChild(el("div", null, "The log has for this stage:", k.logLines(lines)));
  return c;
}

// A shortened list's note where the list stands.
function cutNote(c, note, id) {
  if (note) c.appendChild(el("div", { "class": "shortened", id: id }, note));
}

function addressesNote(cut, id) {
  const note = isNum(id) ? shortened.addressNote(cut, id.value) : null;
  return note ? el("div", { "class": "shortened" }, note) : null;
}

// Device classes folded, each with its count of devices.
function devices(k, report, tables, logInfo) {
  const classes = get(report, "devices");
  if (classes === undefined) return null;
  const c = k.card("Device classes", Array.isArray(classes) ? String(classes.length) : "?", "devices");
  cutNote(c, shortened.listNote(shortened.fromLog(logInfo), "device classes"), "classes-shortened");
  const all = capped(list(classes), ROWS_AT_ONCE, "device classes");
  if (!all.items.length) { c.appendChild(el("div", { "class": "empty" }, "No device class in the report.")); return c; }
  let total = 0;
  all.items.forEach((cls) => { total += list(get(cls, "list")).length; });
  c.appendChild(el("div", { "class": "muted" }, total + " devices in " + list(classes).length + " classes; open a class to see its devices."));
  const cutNotes = shortened.classNotes(shortened.fromLog(logInfo), list(classes));
  all.items.forEach((cls, i) => {
    const devs = capped(list(get(cls, "list")), ROWS_AT_ONCE, "devices");
    c.appendChild(el("details", { "class": "devclass", "data-index": String(i) },
      el("summary", null, el("strong", null, k.fact(get(cls, "class"))), " \u2014 ", k.fact(get(cls, "desc")),
        el("span", { "class": "muted mono" }, " ", k.fact(get(cls, "guid"))), el("span", { "class": "muted" }, " (" + list(get(cls, "list")).length + ")"),
        cutNotes[i] ? el("span", { "class": "shortened" }, " \u2014 " + cutNotes[i]) : null),
      el("ul", null, devs.items.map((d, j) => el("li", { "class": "device", "data-index": String(j) }, k.fact(d)))), devs.rest));
  });
  append(c, all.rest);
  c.appendChild(tableTools(tables, "devices", () => {
    const rows = [["class", "desc", "guid", "device"]];
    list(classes).forEach((cls) => {
      const devs = list(get(cls, "list"));
      if (!devs.length) rows.push([get(cls, "class"), get(cls, "desc"), get(cls, "guid"), undefined]);
      devs.forEach((d) => rows.push([get(cls, "class"), get(cls, "desc"), get(cls, "guid"), d]));
    });
    return rows;
  }));
  return c;
}

// The call whose report is loaded is not always the last in the file.
function logChooser(logInfo, onChoose) {
  if (!logInfo || logInfo.blocks.length < 2) return null;
  const choice = el("select", { id: "log-block" });
  logInfo.blocks.forEach((b, i) => {
    const option = el("option", { value: String(i) }, "call " + (i + 1) + (b.timestamp ? " \u2014 " + b.timestamp : ""));
    if (i === logInfo.index) option.selected = true;
    choice.appendChild(option);
  });
  choice.addEventListener("change", () => onChoose(Number(choice.value)));
  return el("label", null, "Block: ", choice);
}

// The host rewrites the report only: the log's texts are never placeholders.
function logCard(logInfo, source, chooser) {
  const k = kit(false);
  const c = k.card("Diagnostic log", undefined, "log");
  if (!logInfo) { c.appendChild(el("div", { "class": "empty" }, "No log given.")); return c; }
  const blocks = logInfo.blocks;
  c.appendChild(el("div", { "class": "muted" }, "From ", k.value(source), ". " + (blocks.length > 1
    ? "It holds " + blocks.length + " calls; the reasons above come from the one shown here (the last, unless another is chosen)."
    : "")));
  append(c, chooser);
  const b = logInfo.block, lines = (b.timestamp ? [b.timestamp] : []).concat(b.lines);
  while (lines.length && /^\s*$/.test(lines[lines.length - 1])) lines.pop();
  const pre = el("pre", { "class": "log", id: "log-text" });
  lines.forEach((l, i) => { pre.appendChild(k.value(l)); if (i < lines.length - 1) pre.appendChild(document.createTextNode("\n")); });
  c.appendChild(pre);
  return c;
}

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

module.exports = { overview, machine, memory, disks, network, media, devices, logCard, logChooser, redactedNote };
