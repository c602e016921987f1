"use strict";
// Texts from a report or log as the page shows them: characters that change
// the direction or flow of the text around them, or show as nothing, become
// marked escapes, and names quoted in a sentence stay on one line and short.

// Bidirectional embeddings, overrides and isolates, zero-width characters and
// marks, and the line and paragraph separators.
const FORMAT = /[\u200B-\u200F\u2028\u2029\u202A-\u202E\u2066-\u2069]/;
// Within a quoted name the controls too (a line feed would start a new line).
const FORMAT_OR_CONTROL = /[\u0000-\u001F\u007F\u200B-\u200F\u2028\u2029\u202A-\u202E\u2066-\u2069]/;
const SHORT_ESCAPES = { "\n": "\\n", "\r": "\\r", "\t": "\\t" };
const NAME_MAX = 80;   // characters of a quoted name shown before it is cut

function escapeOf(ch) {
  if (SHORT_ESCAPES[ch]) return SHORT_ESCAPES[ch];
  const hex = ch.charCodeAt(0).toString(16).toUpperCase();
  return "\\u" + "0000".slice(hex.length) + hex;
}

// The text as parts: { text } runs shown as they are and { escape } marks.
function visibleParts(text, withControls) {
  const pattern = withControls ? FORMAT_OR_CONTROL : FORMAT, parts = [];
  let run = "";
  if (!pattern.test(text)) return [{ text: text }];
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (pattern.test(ch)) {
      if (run) parts.push({ text: run });
      run = "";
      parts.push({ escape: escapeOf(ch) });
    } else run += ch;
  }
  if (run) parts.push({ text: run });
  return parts;
}

// A name quoted in a sentence: at most `max` characters (NAME_MAX unless
// given; never half of a surrogate pair) as `head` and as parts, and the full
// length when it was cut.
function quotedName(text, max) {
  const s = String(text), c = cutText(s, max === undefined ? NAME_MAX : max);
  return { parts: visibleParts(c.head, true), head: c.head, cut: c.rest > 0, length: s.length };
}

// The first `limit` characters of a text (never half of a surrogate pair)
// and how many are left after them.
function cutText(text, limit) {
  const s = String(text);
  if (s.length <= limit) return { head: s, rest: 0 };
  let head = s.slice(0, limit);
  if (/[\uD800-\uDBFF]$/.test(head)) head = head.slice(0, -1);
  return { head: head, rest: s.length - head.length };
}

function partsText(parts) {
  return parts.map((p) => p.text !== undefined ? p.text : p.escape).join("");
}

// The page's one way of quoting a text in a line of plain text (notes,
// comparison lines, the problems of a received page): in \u201c\u2026\u201d on one
// line, with its controls and invisible characters as escapes, cut as
// quotedName cuts it with the full length said.
function quotedText(text, max) {
  const q = quotedName(text, max);
  return "\u201c" + partsText(q.parts) + (q.cut ? "\u2026\u201d (" + q.length + " characters)" : "\u201d");
}

// A text as a hover (a title attribute): whole, with its controls and
// invisible characters as escapes, since the browser draws it as plain text
// where an override would turn the rest of it around.
function hoverText(text) {
  return partsText(visibleParts(String(text), true));
}

// A note (see shape.js) as one line of plain text.
function noteText(n) {
  return n.parts.map((p) => typeof p === "string" ? p : quotedText(p.name)).join("");
}

module.exports = { visibleParts, quotedName, cutText, partsText, quotedText, hoverText, noteText, NAME_MAX };
