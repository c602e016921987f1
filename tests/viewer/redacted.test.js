"use strict";
// The placeholders of a report that `vantrel-query.exe --redact` rewrote, as the page marks them.
const test = require("node:test");
const assert = require("node:assert/strict");
const { isRedacted, redactedParts, addressLabel } = require("../../viewer/src/redacted.js");
const { parseJson } = require("../../viewer/src/read.js");

const V4 = (range) => "redacted (IPv4, " + range + ")";
const V6 = (range, hardware) => "redacted (IPv6, " + range + (hardware ? ", identifier from a hardware address" : "") + ")";

test("a report is redacted when its computer or user name is the host's placeholder", () => {
  const cases = [
    [{ computerName: "[computer]", userName: "[user]" }, true],
    [{ computerName: "[computer]", userName: "maria" }, true],
    [{ computerName: "QA-HOST", userName: "[user]" }, true],
    [{ computerName: "QA-HOST", userName: "maria" }, false],
    [{ computerName: "[Computer]", userName: "[user] " }, false],
    [{}, false],
  ];
  for (const [name, redacted] of cases) {
    const report = parseJson(JSON.stringify({ system: { name } }));
    assert.equal(isRedacted(report), redacted, JSON.stringify(name));
  }
  assert.equal(isRedacted(parseJson("[]")), false);
  assert.equal(isRedacted(parseJson("{\"system\": {\"name\": \"[computer]\"}}")), false);
});

test("every placeholder address the host writes reads as its family and range", () => {
  const cases = [
    ["192.0.2.1", V4("public")], ["192.0.2.254", V4("public")], ["198.51.100.1", V4("public")],
    ["203.0.113.7", V4("public")], ["240.0.0.1", V4("public")],
    ["10.0.0.1", V4("private")], ["10.0.1.0", V4("private")], ["100.64.0.3", V4("shared")], ["169.254.0.2", V4("link-local")],
    ["2001:db8:0:0:0:0:0:1", V6("global")], ["2001:db8::5", V6("global")], ["2001:db8:0:0:0:ff:fe00:1", V6("global", true)],
    ["fd00:0:0:0:0:0:0:2", V6("unique-local")], ["fe80:0:0:0:0:0:0:1", V6("link-local")],
    ["fe80:0:0:0:0:ff:fe00:1", V6("link-local", true)], ["fec0:0:0:0:0:0:0:1", V6("site-local")],
    ["ff02:0:0:0:0:0:0:1", V6("multicast")], ["ff15:0:0:0:0:0:0:3", V6("multicast")],
    ["2001:db8:0:1:0:0:0:1", V6("global")], ["2001:db8:0:0:0:0:0:100", V6("global")],
    // No placeholder: loopback and unspecified stay; number 0; other addresses of the ranges; not addresses.
    ["127.0.0.1", ""], ["0.0.0.0", ""], ["192.0.2.0", ""], ["192.0.2.255", ""], ["10.0.0.0", ""], ["10.1.2.3", ""],
    ["172.16.0.1", ""], ["192.168.0.1", ""], ["100.65.0.1", ""], ["8.8.8.8", ""], ["192.0.2.01", ""], ["192.0.2.300", ""],
    ["0:0:0:0:0:0:0:1", ""], ["2001:db8:0:0:0:0:0:0", ""], ["2001:db8:5:0:0:0:0:1", ""], ["fe80:0:0:0:5054:3cff:fe4d:5e6f", ""],
    ["fe80:0:0:0:0:1:0:1", ""], ["2001:db8:0:0:0:0:1:1", ""], ["fd12:0:0:0:0:0:0:1", ""], ["fe81:0:0:0:0:0:0:1", ""], ["2001:db8:0:0:0:0:0", ""],
    ["2001:db8::1::2", ""], ["2001:db8:0:0:0:0:0:1:1", ""], ["", ""], ["1.2.3", ""],
  ];
  for (const [text, label] of cases) assert.equal(addressLabel(text), label, text);
});

test("placeholders are found wherever they stand, and nothing else is", () => {
  const P = (placeholder, label) => ({ placeholder, label });
  const C = P("[computer]", "the computer name, redacted"), U = P("[user]", "the user name, redacted");
  const cases = [
    ["[computer]", [C]],
    ["[user]", [U]],
    ["\\\\[computer]\\nic (gateway 10.0.0.1)", [{ text: "\\\\" }, C, { text: "\\nic (gateway " }, P("10.0.0.1", V4("private")), { text: ")" }]],
    ["Headphones ([user]'s earbuds)", [{ text: "Headphones (" }, U, { text: "'s earbuds)" }]],
    ["C:\\Users\\[user]\\AppData", [{ text: "C:\\Users\\" }, U, { text: "\\AppData" }]],
    ["[user]-tool.exe", [U, { text: "-tool.exe" }]],
    ["NIC 02-00-00-00-00-01", [{ text: "NIC " }, P("02-00-00-00-00-01", "redacted (hardware address)")]],
    ["mac 02:00:00:00:01:0A", [{ text: "mac " }, P("02:00:00:00:01:0A", "redacted (hardware address)")]],
    ["at 192.0.2.1.", [{ text: "at " }, P("192.0.2.1", V4("public")), { text: "." }]],
    ["10.0.0.1:80", [P("10.0.0.1", V4("private")), { text: ":80" }]],
    ["fe80:0:0:0:0:ff:fe00:1 and 2001:db8:0:0:0:0:0:2", [P("fe80:0:0:0:0:ff:fe00:1", V6("link-local", true)), { text: " and " },
      P("2001:db8:0:0:0:0:0:2", V6("global"))]],
    // The stand-in in every spelling the host writes it.
    ["enx020000000001", [{ text: "enx" }, P("020000000001", "redacted (hardware address)")]],
    ["port 0200.0000.0001", [{ text: "port " }, P("0200.0000.0001", "redacted (hardware address)")]],
    ["port 0200-0000-0001, 0200-0000-0001-1", [{ text: "port " }, P("0200-0000-0001", "redacted (hardware address)"),
      { text: ", 0200-0000-0001-1" }]],
    ["020000-000001, 02 00 00 00 00 02, 02.00.00.00.00.03", [P("020000-000001", "redacted (hardware address)"),
      { text: ", " }, P("02 00 00 00 00 02", "redacted (hardware address)"), { text: ", " },
      P("02.00.00.00.00.03", "redacted (hardware address)")]],
    ["printsrv.[domain] on \\\\fs01.[domain]\\Scan", [{ text: "printsrv." }, P("[domain]", "the DNS domain, redacted"),
      { text: " on \\\\fs01." }, P("[domain]", "the DNS domain, redacted"), { text: "\\Scan" }]],
    ["EUI 02:00:00:ff:fe:00:00:01 / 00-00-00-FF-FE-00-00-02", [{ text: "EUI " },
      P("02:00:00:ff:fe:00:00:01", "redacted (hardware address)"), { text: " / " },
      P("00-00-00-FF-FE-00-00-02", "redacted (hardware address)")]],
    ["IID 0:ff:fe00:1", [{ text: "IID " }, P("0:ff:fe00:1", "redacted (hardware address)")]],
    ["[computer]10.0.0.1", [C, P("10.0.0.1", V4("private"))]],
    ["fe80:0:0:1:0:ff:fe00:2", [P("fe80:0:0:1:0:ff:fe00:2", V6("link-local", true))]],
    ["020000000000 0:ff:fe00:0 0200.0000.0000 x020000000001q", [{ text: "020000000000 0:ff:fe00:0 0200.0000.0000 x020000000001q" }]],
    // Touched by a letter or digit, or not a placeholder: left as text.
    ["x192.0.2.1", [{ text: "x192.0.2.1" }]],
    ["192.0.2.1x", [{ text: "192.0.2.1x" }]],
    ["v10.0.0.1", [{ text: "v10.0.0.1" }]],
    ["NIC 02-00-00-00-00-00", [{ text: "NIC 02-00-00-00-00-00" }]],
    ["NIC 02-00-00-00-00-01-07", [{ text: "NIC 02-00-00-00-00-01-07" }]],
    ["loopback 127.0.0.1 and 0:0:0:0:0:0:0:1", [{ text: "loopback 127.0.0.1 and 0:0:0:0:0:0:0:1" }]],
    ["audiodg.exe", [{ text: "audiodg.exe" }]],
    ["Speakers (user)", [{ text: "Speakers (user)" }]],
    ["[Computer] [users]", [{ text: "[Computer] [users]" }]],
    ["", [{ text: "" }]],
  ];
  for (const [text, parts] of cases) assert.deepEqual(redactedParts(text), parts, text);
});
