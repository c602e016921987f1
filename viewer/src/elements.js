"use strict";
// The page's element kit. Everything a report or log holds reaches the page
// through text nodes and plain attribute values only (textContent,
// setAttribute); no string built from report data is ever parsed as markup.
// Every value stands in an isolating element of its own, so that its writing
// direction cannot reach the page's text around it.
//
// API
//   el(tag, attrs, ...children), append(node, child)   plain elements
//   kit(marking) -> the value makers of one report's texts; `marking` says
//     whether its placeholders are marked (a report --redact rewrote, see
//     redacted.js): value, quoted, noteNode, fact, impossible, card, logLines
//   facts, meter, fraction, capped                       layout that holds no text of its own
//   VALUE_SHOWN: characters of a long value shown before the rest is offered

const visible = require("./visible.js");
const redacted = require("./redacted.js");
const shape = require("./shape.js");
const { shown } = require("./report_values.js");
const { copyText } = require("./copy.js");

// A value longer than this is cut: the browser's layout of one long unbroken
// word costs seconds, so no value costs the page more than a short one.
const VALUE_SHOWN = 400;
const MORE_STEP = 4000;

function el(tag, attrs, ...children) {
  const node = document.createElement(tag);
  if (attrs) Object.keys(attrs).forEach((k) => node.setAttribute(k, attrs[k]));
  children.forEach((c) => append(node, c));
  return node;
}
function append(node, child) {
  if (child === null || child === undefined || child === false) return;
  if (Array.isArray(child)) { child.forEach((c) => append(node, c)); return; }
  node.appendChild(typeof child === "object" ? child : document.createTextNode(String(child)));
}
// Text from a report or log: isolated, with its invisible format characters as marked escapes.
function escapedNodes(parts) {
  return parts.map((p) => p.text !== undefined ? document.createTextNode(p.text)
    : el("span", { "class": "escape", title: "an invisible character, shown as its escape" }, p.escape));
}

function kit(marking) {
  // A text's nodes, its placeholders marked when the report is redacted.
  function textNodes(text, withControls) {
    if (!marking) return escapedNodes(visible.visibleParts(text, withControls));
    return redacted.redactedParts(text).map((p) => {
      if (p.placeholder === undefined) return escapedNodes(visible.visibleParts(p.text, withControls));
      const isAddress = p.label.indexOf("redacted (") === 0;
      return el("span", { "class": "redacted", title: isAddress ? "a placeholder the host wrote for an address" : p.label },
        escapedNodes(visible.visibleParts(p.placeholder, withControls)), isAddress ? el("span", { "class": "redacted-label" }, p.label) : null);
    });
  }
  // A long value: its head, its length, and buttons to see more of it or copy it whole.
  function longValue(text) {
    const box = el("span", { "class": "long-value" });
    const status = el("span", { "class": "muted copy-status" });
    function showTo(limit) {
      const cut = visible.cutText(text, limit);
      const more = el("button", { type: "button", "class": "value-more" }, "Show " + Math.min(MORE_STEP, cut.rest) + " more");
      more.addEventListener("click", () => showTo(cut.head.length + MORE_STEP));
      const copy = el("button", { type: "button", "class": "value-copy" }, "Copy the whole value");
      copy.addEventListener("click", () => copyText(visible.partsText(visible.visibleParts(text, false)), status));
      box.replaceChildren(el("bdi", null, textNodes(cut.head, false)), "\u2026",
        el("span", { "class": "muted value-length" }, " (" + text.length + " characters, the first " + cut.head.length + " shown) "),
        cut.rest > 0 ? more : null, " ", copy, " ", status);
    }
    showTo(VALUE_SHOWN);
    return box;
  }
  function value(text) {
    const t = String(text);
    return t.length > VALUE_SHOWN ? longValue(t) : el("bdi", null, textNodes(t, false));
  }
  // A name quoted in a sentence: marked, on one line, cut with its length said.
  function quoted(text) {
    const q = visible.quotedName(text);
    return el("span", { "class": "quoted" }, "\u201c", el("bdi", null, textNodes(q.head, true)), q.cut ? "\u2026" : "", "\u201d",
      q.cut ? el("span", { "class": "muted" }, " (" + q.length + " characters, cut)") : null);
  }
  function noteNode(n) {
    if (typeof n === "string") return n;
    return n.parts.map((p) => typeof p === "string" ? p : quoted(p.name));
  }
  function impossible(node, problem) {
    return el("span", { "class": "impossible", title: problem }, node, el("span", { "class": "impossible-note" }, " (" + problem + ")"));
  }
  // A fact as the report has it; `rangeKey` names the member whose possible
  // values the figure is checked against.
  function fact(v, rangeKey) {
    const t = shown(v);
    if (t === undefined) return el("span", { "class": "missing" }, "not in the report");
    if (t === "") return el("span", { "class": "empty" }, "(empty)");
    const problem = rangeKey ? shape.rangeProblem(rangeKey, v) : "";
    return problem ? impossible(value(t), problem) : value(t);
  }
  function card(title, count, id) {
    const h = el("h2", null, title);
    if (count !== undefined) append(h, el("span", { "class": "count" }, " (", value(count), ")"));
    return el("section", { "class": "card", id: id }, h);
  }
  function logLines(lines) {
    if (!lines || !lines.length) return null;
    return el("ul", { "class": "loglines" }, lines.map((l) => el("li", null, el("span", { "class": "logline" }, value(l)))));
  }
  return { marking, value, quoted, noteNode, impossible, fact, card, logLines };
}

function facts(pairs) {
  const dl = el("dl", { "class": "facts" });
  pairs.forEach((p) => { if (p) { dl.appendChild(el("dt", null, p[0])); dl.appendChild(el("dd", null, p[1])); } });
  return dl;
}
function fraction(part, whole) {
  if (!(whole > 0) || !(part >= 0) || !isFinite(whole)) return NaN;
  return Math.min(1, part / whole);
}
// A bar: `filled` is the filled share (0..1), `share` says what that share is.
function meter(what, filled, share, labelRight, note) {
  const fill = el("div", { "class": "fill" + (filled > 0.9 ? " high" : "") });
  fill.style.width = (isNaN(filled) ? 0 : filled * 100).toFixed(1) + "%";
  const label = isNaN(filled) ? "no share can be drawn from these figures" : "filled: " + share + " (" + Math.round(filled * 100) + "%)";
  return el("div", { "class": "meter" },
    el("div", { "class": "label" }, el("span", { "class": "what" }, what), el("span", null, labelRight)),
    el("div", { "class": "track", title: label }, fill),
    el("div", { "class": "share muted" }, label),
    note ? el("div", { "class": "muted" }, note) : null);
}
// The first `max` items and a line saying how many more there are.
function capped(items, max, what) {
  if (items.length <= max) return { items: items, rest: null };
  return { items: items.slice(0, max), rest: el("div", { "class": "not-shown" },
    (items.length - max) + " more " + what + " not shown: the list has " + items.length + ", more than any report holds.") };
}

module.exports = { el, append, kit, facts, fraction, meter, capped, VALUE_SHOWN };
