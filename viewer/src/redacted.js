"use strict";
// The placeholders that `vantrel-query.exe --redact` writes into a report, as
// the page marks them. A report is redacted when its computer name reads
// "[computer]" or its user name "[user]"; only then is anything in it taken
// for a placeholder (a plain report's 192.0.2.1 is a real address).
//
// API
//   isRedacted(report)   true when the report's computer name is "[computer]"
//                        or its user name "[user]"
//   redactedParts(text)  the text as parts: { text } runs as they stand and
//                        { placeholder, label } for each placeholder in it: the
//                        names "[computer]", "[user]" and "[domain]", an address the host
//                        numbers (label "redacted (IPv4, private)", "redacted
//                        (IPv6, link-local, identifier from a hardware address)"),
//                        and the stand-in 02-00-00-00-HH-LL of a hardware address
//                        in each spelling the host writes it (02:00:00:00:HH:LL,
//                        020000000001, 0200.0000.0001, 0200-0000-0001, the 8-octet EUI-64 form
//                        02:00:00:ff:fe:00:HH:LL or 00:..., the identifier
//                        0:ff:fe00:N)
//   addressLabel(text)   that label for a whole text that is a placeholder
//                        address, else ""
//
// The host numbers a range's placeholders from 1: IPv4 public 192.0.2.N,
// 198.51.100.N, 203.0.113.N (N 1..254) and then 240.x.y.z; private 10.0.x.y,
// shared 100.64.x.y, link-local 169.254.x.y. IPv6 global 2001:db8::N,
// unique-local fd00::N, link-local fe80::N, site-local fec0::N, multicast
// ffXY::N, all in eight groups; N runs over the 8th byte and the last two, and
// an identifier formed from a hardware address becomes 0:ff:fe00:N, N the
// number of that hardware address (the 8th byte then tells apart two
// addresses of one range formed from it).
// The host writes this scheme in tools/redaction/net_address.h and tools/redaction/hardware_finder.cpp.

const { get } = require("./report_values.js");

const NAMES = {
  "[computer]": "the computer name, redacted", "[user]": "the user name, redacted",
  "[domain]": "the DNS domain, redacted",
};

function isRedacted(report) {
  return get(report, "system", "name", "computerName") === "[computer]" || get(report, "system", "name", "userName") === "[user]";
}

function ipv4Range(t) {
  const m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(t);
  if (!m || m.slice(1).some((d) => Number(d) > 255 || String(Number(d)) !== d)) return "";
  const a = Number(m[1]), b = Number(m[2]), c = Number(m[3]), d = Number(m[4]), low = c * 256 + d;
  if ((a === 192 && b === 0 && c === 2) || (a === 198 && b === 51 && c === 100) || (a === 203 && b === 0 && c === 113))
    return d >= 1 && d <= 254 ? "public" : "";
  if (a === 240) return b * 65536 + low >= 1 ? "public" : "";
  if (low < 1) return "";
  if (a === 10 && b === 0) return "private";
  if (a === 100 && b === 64) return "shared";
  if (a === 169 && b === 254) return "link-local";
  return "";
}

// The 16 bytes of an IPv6 text of hex groups (with at most one "::"), or null.
function ipv6Bytes(t) {
  const halves = t.split("::");
  if (halves.length > 2) return null;
  const head = halves[0] ? halves[0].split(":") : [], tail = halves.length === 2 && halves[1] ? halves[1].split(":") : [];
  const missing = 8 - head.length - tail.length;
  if (halves.length === 2 ? missing < 1 : missing !== 0) return null;
  const groups = head.concat(new Array(missing).fill("0"), tail), bytes = [];
  for (let i = 0; i < 8; i++) {
    if (!/^[0-9A-Fa-f]{1,4}$/.test(groups[i])) return null;
    const g = parseInt(groups[i], 16);
    bytes.push(g >> 8, g & 0xff);
  }
  return bytes;
}

function allZero(bytes, from, to) {
  for (let i = from; i < to; i++) if (bytes[i] !== 0) return false;
  return true;
}

function ipv6Range(b) {
  const number = b[7] * 65536 + b[14] * 256 + b[15];
  const hardware = b[11] === 0xff && b[12] === 0xfe;
  if (number < 1 || !allZero(b, 8, 11) || b[13] !== 0 || !(hardware || (b[11] === 0 && b[12] === 0))) return null;
  let range = "";
  if (b[0] === 0x20 && b[1] === 0x01 && b[2] === 0x0d && b[3] === 0xb8 && allZero(b, 4, 7)) range = "global";
  else if (!allZero(b, 2, 7)) return null;
  else if (b[0] === 0xfd && b[1] === 0) range = "unique-local";
  else if (b[0] === 0xfe && b[1] === 0x80) range = "link-local";
  else if (b[0] === 0xfe && b[1] === 0xc0) range = "site-local";
  else if (b[0] === 0xff) range = "multicast";
  return range ? { range: range, hardware: hardware } : null;
}

function addressLabel(t) {
  const v4 = ipv4Range(t);
  if (v4) return "redacted (IPv4, " + v4 + ")";
  if (t.indexOf(":") < 0) return "";
  const bytes = ipv6Bytes(t), v6 = bytes && ipv6Range(bytes);
  if (!v6) return "";
  return "redacted (IPv6, " + v6.range + (v6.hardware ? ", identifier from a hardware address" : "") + ")";
}

// The host's stand-in for a hardware address, 02-00-00-00-HH-LL, in each
// spelling it writes: six octets (apart by '-', ':', spaces or dots), eight
// (EUI-64, plain or modified), twelve hex digits, three dotted or dashed
// groups, two groups of six, an interface identifier alone.
const HH = "[0-9A-Fa-f]{2}";
const HARDWARE = new RegExp("^(?:" + [
  "02(-00){3}(-" + HH + "){2}", "02(:00){3}(:" + HH + "){2}", "02( 00){3}( " + HH + "){2}",
  "02(\\.00){3}(\\." + HH + "){2}", "020000-00" + HH + HH,
  "0[02]-00-00-[fF]{2}-[fF][eE]-00(-" + HH + "){2}", "0[02]:00:00:[fF]{2}:[fF][eE]:00(:" + HH + "){2}",
  "02000000" + HH + HH, "0200\\.0000\\." + HH + HH, "0200-0000-" + HH + HH, "0:[fF]{2}:[fF][eE]00:[0-9A-Fa-f]{1,4}",
].join("|") + ")$");
const BARE_HARDWARE = new RegExp("^02000000" + HH + HH + "$");

function labelOf(run) {
  if (HARDWARE.test(run)) {
    const number = /^0:/.test(run) ? run.slice(run.lastIndexOf(":") + 1) : run.replace(/[^0-9A-Fa-f]/g, "").slice(-4);
    return /[1-9A-Fa-f]/.test(number) ? "redacted (hardware address)" : "";
  }
  return addressLabel(run);
}

// The names, a hardware stand-in, or a run of address characters; none counts
// where a letter or digit touches it (but letters may come before the
// twelve-digit stand-in), and a full stop or colon that ends a
// sentence after an address is no part of it.
const RUN = /\[computer\]|\[user\]|\[domain\]|0200-0000-[0-9A-Fa-f]{4}|020000-00[0-9A-Fa-f]{4}|02(?: 00){3}(?: [0-9A-Fa-f]{2}){2}|0[02](?:[-:][0-9A-Fa-f]{2}){7}|02(?:[-:][0-9A-Fa-f]{2}){5}|[0-9A-Fa-f:.]+/g;
const WORD = /[0-9A-Za-z]/;

function placeholderAt(s, m) {
  if (NAMES[m[0]]) return { start: m.index, run: m[0], label: NAMES[m[0]] };
  let run = m[0];
  // Twelve hex digits may follow letters, as in an adapter's name (enx020000000001).
  if (m.index > 0 && WORD.test(s[m.index - 1]) && !BARE_HARDWARE.test(run)) return null;
  // A longer run of octets is no hardware address of the host's.
  const further = run.includes(" ") ? /^ [0-9A-Fa-f]/ : /^[-:][0-9A-Fa-f]/;
  if (HARDWARE.test(run) && further.test(s.slice(m.index + run.length))) return null;
  for (;;) {
    const after = s[m.index + run.length];
    const label = after !== undefined && WORD.test(after) ? "" : labelOf(run);
    if (label) return { start: m.index, run: run, label: label };
    if (!/[.:]$/.test(run)) break;
    run = run.slice(0, -1);
  }
  // An IPv4 address before a colon ("10.0.0.1:80").
  const v4 = /^\d+(?:\.\d+){3}(?=:)/.exec(m[0]);
  return v4 && ipv4Range(v4[0]) ? { start: m.index, run: v4[0], label: addressLabel(v4[0]) } : null;
}

function redactedParts(text) {
  const s = String(text), parts = [];
  let at = 0, m;
  RUN.lastIndex = 0;
  while ((m = RUN.exec(s)) !== null) {
    const found = placeholderAt(s, m);
    if (!found) continue;
    if (found.start > at) parts.push({ text: s.slice(at, found.start) });
    parts.push({ placeholder: found.run, label: found.label });
    at = found.start + found.run.length;
    RUN.lastIndex = at;
  }
  if (at < s.length || !parts.length) parts.push({ text: s.slice(at) });
  return parts;
}

module.exports = { isRedacted, redactedParts, addressLabel };
