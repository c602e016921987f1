"use strict";
// Comparing two reports: what changed between a report taken before and one
// taken after (or of two machines), with the facts that identify the machine
// and its configuration kept apart from the figures that move on every call.
//
// API
//   compareReports(oldReport, newReport) -> {
//     onlyInOld: [section key, ...],   sections present in the old report only
//     onlyInNew: [section key, ...],   sections present in the new report only
//     facts:     [change, ...],        the first group: machine and configuration
//     moving:    [change, ...]         the figures that move between any two calls
//   }
//   change = {
//     group:   "facts" | "moving",
//     section: "system" | "coreDevice" | "net" | "media" | "devices" | "process",
//     item:    [step, ...]   from the section down to the item concerned; [] for a
//                            member of the section itself ("os.osVersion")
//     kind:    "added" | "removed" | "changed",
//     key:     the member compared, as a dotted path inside the item ("qwTotalBytes",
//              "IP.count", "os.osVersion"); undefined when a whole item is added
//              or removed; "count" for the number of processes of one name
//     old, new: the values on each side as the reader gives them (a string, a
//              number { value, raw }, a whole item for an added or removed one;
//              plain numbers for process counts); undefined on the side that
//              lacks it
//   }
//   step = { what, name, occurrence, sameNamed }
//     (a device class is named by its "class" and its GUID)
//     what:       "disk", "adapter", "address", "display adapter", "playout device",
//                 "recording device", "format", "device class", "device", "process"
//     name:       the identifying text(s) as the report writes them, joined by a
//                 blank ("AF_INET 192.0.2.2" for an address); undefined when the
//                 item has none of them
//     occurrence: the item's place among the items of the same name, from 1;
//                 undefined on the change of a process name's count
//     sameNamed:  how many items have that name, the larger of the two reports' counts
//   changeText(change) -> one line of plain text ("net \u203a adapter \"eth1\": added"),
//     for copying a comparison and for tests; names and texts quoted as
//     visible.quotedText does (line breaks and bidirectional controls escaped);
//     names are cut as the page cuts them, values are shown whole (two values
//     may differ only after the cut)
//   valueText(v) -> the one-line text of a value in changeText; a whole item
//     added or removed as summaryText gives it
//   summaryText(item) -> the members of an added or removed item on one line
//     ("qwTotalBytes 931.51 GB, ..., IP count 1, list [AF_INET 192.0.2.1]"),
//     so that the comparison says what came or went; changeText puts it after
//     "added" or "removed" in brackets
//
// Rules
// - Only the six sections of a report are compared; members that are not a
//   report's are left to the shape check's notes. A section present on one
//   side only is named in onlyInOld / onlyInNew and not listed item by item.
// - Items are matched by what identifies them: a disk, an adapter, a display
//   adapter, an audio device and a process by "name"; an address by "family"
//   and "addr" together; a device class by "guid"; a device of a class, and a
//   format of an audio device, by its text. Texts match when they are equal
//   exactly (case included); a number matches by its text. An empty text is
//   a name like any other ("" matches ""), and an item lacking the member
//   matches only another that lacks it. Redacted names are texts like any other.
// - Several items of one name are matched by their content first, their
//   place last: an item equal in every member to one of the other side is its
//   pair; then an adapter with the same ID and addresses, an audio device with
//   the same channels and formats; the rest by their place among the items of
//   that name (the second "HID-compliant mouse" of the old class against the
//   second left of the new one); the items beyond the other side's count are
//   added or removed.
// - A renamed item is one change of its name, not a removal and an addition:
//   the one display adapter of each report, and an adapter left unpaired with
//   the same ID and addresses as one of the other side.
// - Processes are counted by name: a name whose count differs is one change
//   of "count" (added when the old report has none, removed when the new one
//   has none); processes of one name are then paired by place as above and
//   their figures compared.
// - Members are compared by the text of their value (the number's own digits,
//   so "2.450000" and "2.45" differ); a member missing on one side differs from
//   any value on the other.
// - The moving group holds what changes between two calls on one machine:
//   "totalCpuUsage", "phyMemUsage", the process count and the set of
//   processes (names added, removed, counted differently), each process's
//   "cpu_usage", "mem" and "vmem", the measured clock "freq", "availPhys",
//   "availVirtual", "availPageFile", "totalPageFile" (the commit limit: with a
//   page file that Windows manages it grows and shrinks between calls), and a
//   disk's "qwFreeBytes" and "dwFreeCLusters". Everything else is a fact of the
//   machine and its configuration: the Windows name and bitness, names and
//   folders, processor, counts of drives, adapters, addresses and devices,
//   total physical and virtual memory, page size, disk sizes and geometry, adapters with their ID, type,
//   status and addresses, display adapters and video memory, audio devices
//   with their channels and formats, device classes with their name,
//   description and devices. (The video inputs are compared by their count:
//   the library never lists any.)
// - Changes come in the order system, coreDevice, net, media, devices,
//   process; within a list, the old report's items in their order (changed or
//   removed), then the new report's added items in theirs.

const { isNum, isObj, get, list, shown, hasSection, SECTION_ORDER } = require("./report_values.js");
const { quotedText } = require("./visible.js");

const FACTS = "facts";
const MOVING = "moving";
const COMPARE_ORDER = ["system", "coreDevice", "net", "media", "devices", "process"];

// A kind of thing: what it is called, the texts that identify one, the
// members compared (path inside it and group), the lists inside it, and the
// group its own additions and removals belong to.
const ADDRESS = { what: "address", id: (a) => [get(a, "family"), get(a, "addr")] };
const ADAPTER = {
  what: "adapter", id: (a) => [get(a, "name")], content: (a) => [get(a, "ID"), get(a, "IP", "list")], renamed: "content",
  members: [[["ID"], FACTS], [["type"], FACTS], [["status"], FACTS], [["IP", "count"], FACTS]],
  lists: [[["IP", "list"], ADDRESS]],
};
const DISK = {
  what: "disk", id: (d) => [get(d, "name")],
  members: [[["qwTotalBytes"], FACTS], [["qwFreeBytes"], MOVING], [["dwTotalCluster"], FACTS],
            [["dwFreeCLusters"], MOVING], [["dwSectPerClust"], FACTS], [["dwBytesPerSect"], FACTS]],
};
const DISPLAY_ADAPTER = { what: "display adapter", id: (d) => [get(d, "name")], renamed: "single" };
const FORMAT = { what: "format", id: (f) => [f] };
function audioDevice(what) {
  return { what: what, id: (d) => [get(d, "name")], content: (d) => [get(d, "wChannels"), get(d, "dwFormats")],
           members: [[["wChannels"], FACTS]], lists: [[["dwFormats"], FORMAT]] };
}
const DEVICE = { what: "device", id: (d) => [d] };
const DEVICE_CLASS = {
  what: "device class", id: (c) => [get(c, "guid")], label: (c) => [get(c, "class"), get(c, "guid")],
  members: [[["class"], FACTS], [["desc"], FACTS]],
  lists: [[["list"], DEVICE]],
};
const PROCESS = {
  what: "process", id: (p) => [get(p, "name")], group: MOVING, counted: true,
  members: [[["cpu_usage"], MOVING], [["mem"], MOVING], [["vmem"], MOVING]],
};

const SECTIONS = {
  system: {
    members: [[["os", "osVersion"], FACTS], [["os", "osBit"], FACTS], [["name", "computerName"], FACTS],
              [["name", "userName"], FACTS], [["dir", "sysDir"], FACTS], [["dir", "winDir"], FACTS]],
  },
  coreDevice: {
    members: [[["cpu", "vendor"], FACTS], [["cpu", "brand"], FACTS], [["cpu", "type"], FACTS], [["cpu", "arch"], FACTS],
              [["cpu", "freq"], MOVING], [["cpu", "num"], FACTS],
              [["mem", "pageSize"], FACTS], [["mem", "totalPhys"], FACTS], [["mem", "availPhys"], MOVING],
              [["mem", "totalVirtual"], FACTS], [["mem", "availVirtual"], MOVING],
              [["mem", "totalPageFile"], MOVING], [["mem", "availPageFile"], MOVING],
              [["disk", "count"], FACTS]],
    lists: [[["disk", "info"], DISK]],
  },
  net: {
    members: [[["networkCard", "count"], FACTS]],
    lists: [[["networkCard", "list"], ADAPTER]],
  },
  media: {
    members: [[["displayCard", "count"], FACTS], [["displayCard", "mem", "totalMemory"], FACTS],
              [["displayCard", "mem", "dedicateMemory"], FACTS], [["camera", "count"], FACTS],
              [["audio", "playout", "count"], FACTS], [["audio", "recording", "count"], FACTS]],
    lists: [[["displayCard", "info"], DISPLAY_ADAPTER], [["audio", "playout", "list"], audioDevice("playout device")],
            [["audio", "recording", "list"], audioDevice("recording device")]],
  },
  devices: { lists: [[[], DEVICE_CLASS]] },
  process: {
    members: [[["totalCpuUsage"], MOVING], [["phyMemUsage"], MOVING], [["process", "count"], MOVING]],
    lists: [[["process", "info"], PROCESS]],
  },
};

function compareReports(oldReport, newReport) {
  const result = { onlyInOld: [], onlyInNew: [], facts: [], moving: [] };
  SECTION_ORDER.forEach((key) => {
    const inOld = hasSection(oldReport, key), inNew = hasSection(newReport, key);
    if (inOld && !inNew) result.onlyInOld.push(key);
    if (inNew && !inOld) result.onlyInNew.push(key);
  });
  COMPARE_ORDER.forEach((key) => {
    if (!hasSection(oldReport, key) || !hasSection(newReport, key)) return;
    const ctx = { section: key, result: result };
    compareThing(ctx, SECTIONS[key], oldReport[key], newReport[key], []);
  });
  return result;
}

function at(v, path) {
  return get.apply(null, [v].concat(path));
}

function record(ctx, group, item, kind, key, oldValue, newValue) {
  ctx.result[group].push({ group: group, section: ctx.section, item: item, kind: kind, key: key, old: oldValue, new: newValue });
}

function compareThing(ctx, kind, oldValue, newValue, item) {
  (kind.members || []).forEach(([path, group]) => {
    const a = at(oldValue, path), b = at(newValue, path);
    if (canonical(a) !== canonical(b)) record(ctx, group, item, "changed", path.join("."), a, b);
  });
  (kind.lists || []).forEach(([path, itemKind]) => {
    compareList(ctx, itemKind, list(at(oldValue, path)), list(at(newValue, path)), item);
  });
}

// The identity of each item, its place among the items of that identity
// (from 0), how many items each identity has, and their indices in list order.
function identities(kind, items) {
  const keys = items.map((it) => kind.id(it).map(canonical).join("\u0000"));
  const groups = new Map();
  const places = keys.map((key, i) => {
    let g = groups.get(key);
    if (!g) groups.set(key, (g = []));
    g.push(i);
    return g.length - 1;
  });
  return { keys: keys, places: places, count: (key) => (groups.get(key) || []).length, indices: (key) => groups.get(key) || [] };
}

function nameOf(kind, it) {
  const texts = (kind.label || kind.id)(it).map(shown).filter((t) => t !== undefined);
  return texts.length ? texts.join(" ") : undefined;
}

// The new item paired with each old one (an index, or undefined): among the
// items of one name, equal ones first, then equal in what the kind says
// identifies their content, then by place; then renamed items (see Rules).
function pairing(kind, olds, news, oldSide, newSide) {
  const pairs = new Array(olds.length), taken = new Array(news.length).fill(false);
  const content = (it) => canonical(kind.content(it));
  // Each unpaired old item with the first unpaired new one of the same `key`
  // (queues by key, so that a crafted list of one name stays linear).
  function round(oldKey, newKey, oldIndices) {
    const queues = new Map();
    news.forEach((it, n) => {
      if (taken[n]) return;
      const k = newKey(n);
      if (!queues.has(k)) queues.set(k, []);
      queues.get(k).push(n);
    });
    oldIndices.forEach((o) => {
      const q = pairs[o] === undefined ? queues.get(oldKey(o)) : undefined;
      if (q && q.length) { pairs[o] = q.shift(); taken[pairs[o]] = true; }
    });
  }
  const all = olds.map((_, o) => o);
  const byName = (same) => round((o) => oldSide.keys[o] + "\u0001" + same(olds[o]), (n) => newSide.keys[n] + "\u0001" + same(news[n]), all);
  byName(canonical);
  if (kind.content) byName(content);
  byName(() => "");
  const leftOld = all.filter((o) => pairs[o] === undefined);
  if (kind.renamed === "single" && olds.length === 1 && news.length === 1) round(() => "", () => "", leftOld);
  else if (kind.renamed === "content") round((o) => content(olds[o]), (n) => content(news[n]), leftOld.filter((o) => get(olds[o], "ID") !== undefined));
  return { pairs: pairs, taken: taken };
}

function compareList(ctx, kind, olds, news, item) {
  const oldSide = identities(kind, olds), newSide = identities(kind, news);
  const { pairs, taken } = pairing(kind, olds, news, oldSide, newSide);
  const group = kind.group || FACTS;
  const step = (it, key, occurrence) => ({ what: kind.what, name: nameOf(kind, it), occurrence: occurrence,
                                            sameNamed: Math.max(oldSide.count(key), newSide.count(key)) });
  const countChange = (it, key) => {
    const o = oldSide.count(key), n = newSide.count(key);
    record(ctx, group, item.concat([step(it, key, undefined)]), o === 0 ? "added" : n === 0 ? "removed" : "changed", "count", o, n);
  };
  // The old report's items in their order: each against its pair, or removed.
  olds.forEach((it, i) => {
    const key = oldSide.keys[i], k = oldSide.places[i], n = pairs[i];
    if (kind.counted && k === 0 && oldSide.count(key) !== newSide.count(key)) countChange(it, key);
    const where = item.concat([step(it, key, k + 1)]);
    if (n === undefined) {
      if (!kind.counted) record(ctx, group, where, "removed", undefined, it, undefined);
      return;
    }
    // A renamed item (its kind is identified by "name" alone).
    if (newSide.keys[n] !== key) record(ctx, group, where, "changed", "name", get(it, "name"), get(news[n], "name"));
    compareThing(ctx, kind, it, news[n], where);
  });
  // Then the new report's items left unpaired, in their order.
  news.forEach((it, i) => {
    const key = newSide.keys[i], k = newSide.places[i];
    if (taken[i]) return;
    if (!kind.counted) record(ctx, group, item.concat([step(it, key, k + 1)]), "added", undefined, undefined, it);
    else if (k === 0 && oldSide.count(key) === 0) countChange(it, key);
  });
}

// One text per value, equal exactly when two values read the same: strings
// quoted, numbers by their digits, lists and objects member by member.
function canonical(v) {
  if (typeof v === "string") return JSON.stringify(v);
  if (isNum(v)) return "#" + v.raw;
  if (typeof v === "number") return "#" + String(v);
  if (v === undefined) return "~";
  if (v === null || typeof v === "boolean") return String(v);
  if (Array.isArray(v)) return "[" + v.map(canonical).join(",") + "]";
  return "{" + Object.keys(v).map((k) => JSON.stringify(k) + ":" + canonical(v[k])).join(",") + "}";
}

function valueText(v) {
  if (v === undefined) return "(none)";
  if (typeof v === "string") return quotedText(v, Infinity);
  if (isObj(v) || Array.isArray(v)) return summaryText(v) || "(present)";
  return shown(v);
}

// An item's members on one line: "member value" joined by ", ", a list's
// items by "; " in brackets, an address as its family and text. The members
// that name the item in its step ("name", an address's "family" and "addr",
// a class's "class" and "guid") are left out: "" for an item of nothing else.
const NAMING = ["name", "family", "addr", "class", "guid"];
function summaryText(v, inner) {
  if (Array.isArray(v)) return "[" + v.map((x) => summaryText(x, true)).join("; ") + "]";
  if (!isObj(v)) return typeof v === "string" && !inner ? quotedText(v, Infinity) : shown(v);
  if (Object.keys(v).length === 2 && typeof v.family === "string" && typeof v.addr === "string") {
    return inner ? v.family + " " + v.addr : "";
  }
  return Object.keys(v).filter((key) => inner || NAMING.indexOf(key) < 0)
    .map((key) => key + " " + summaryText(v[key], true)).join(", ");
}

function stepText(s) {
  return s.what + " " + (s.name === undefined ? "(no name)" : quotedText(s.name)) +
    (s.sameNamed > 1 && s.occurrence !== undefined ? " #" + s.occurrence : "");
}

function changeText(c) {
  const where = [c.section].concat(c.item.map(stepText)).join(" \u203a ");
  if (c.key === undefined) {
    const summary = summaryText(c.kind === "added" ? c.new : c.old);
    return where + ": " + c.kind + (isObj(c.new === undefined ? c.old : c.new) && summary ? " (" + summary + ")" : "");
  }
  return where + " \u00b7 " + c.key + ": " + valueText(c.old) + " \u2192 " + valueText(c.new) +
    (c.kind === "changed" ? "" : " (" + c.kind + ")");
}

module.exports = { compareReports, changeText, valueText, summaryText };
