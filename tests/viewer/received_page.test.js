"use strict";
// readReceivedPage over pages as vantrel-query.exe --html writes them (the
// writer below does what tools/vantrel_query/html_report.cpp does) and over pages that
// were cut, changed or made by hand.
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");

const { looksLikePage, readReceivedPage, elementText, logOfElement, logOfPage } = require("../../viewer/src/received_page.js");

// tools/vantrel_query/html_report.cpp: '<', '>' and '&' as \u00XX in the report; the log
// as one JSON string with those and every control character escaped too.
function hex(c) {
  return "\\u00" + c.charCodeAt(0).toString(16).padStart(2, "0");
}
function reportBlock(report) {
  return report.replace(/[<>&]/g, hex);
}
function logBlock(log) {
  const simple = { "\"": "\\\"", "\\": "\\\\", "\n": "\\n", "\r": "\\r", "\t": "\\t" };
  return "\"" + log.replace(/["\\\n\r\t]|[\x00-\x1f<>&]/g, (c) => simple[c] || hex(c)) + "\"";
}
const REPORT_OPEN = "<script type=\"application/json\" id=\"vantrel-report\">";
const LOG_OPEN = "<script type=\"text/plain\" id=\"vantrel-log\" data-encoding=\"json\">";
const CLOSE = "</script>";
const COMMENT = "\x3C!--";

// A viewer page as the build makes it: markup, style, the two empty slots,
// and a script whose text names the elements (as the viewer's own does).
function viewerPage(reportSlot, logSlot) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Vantrel report</title>\n" +
    "<style>/* <script id=\"vantrel-report\" type=\"application/json\">{}</script> */ body { color: #000; }</style>\n</head>\n<body>\n" +
    "<!-- vantrel-query.exe --html puts the report and its log block into these two elements. -->\n" +
    reportSlot + "\n" + logSlot + "\n" +
    "<script>\nvar slot = '<script type=\"application/json\" id=\"vantrel-report\">'; var other = '<textarea>';\n</script>\n</body>\n</html>\n";
}
const EMPTY_REPORT_SLOT = "<script type=\"application/json\" id=\"vantrel-report\"></script>";
const EMPTY_LOG_SLOT = "<script type=\"text/plain\" id=\"vantrel-log\"></script>";
function writtenPage(report, log) {
  return viewerPage(REPORT_OPEN + reportBlock(report) + CLOSE, LOG_OPEN + logBlock(log) + CLOSE);
}

const HOSTILE_REPORT = JSON.stringify({
  system: { name: { computerName: "</script><script>alert(1)</script>", userName: "<!--<script>" } },
  process: { process: { count: 1, info: [{ name: "a&amp;b>c\u202Eexe.txt", cpu_usage: 0, mem: "1.00 MB", vmem: "0 B" }] } },
}, null, "\t");
const LOG = "2026/12/22  15: 8:13\r\n Begin detect_query\r\n[ERROR] </script><b>x</b> & \u30ed\u30b0\r\n\r\n";

test("a page as --html writes it gives its report and log block, with no problem", () => {
  const page = readReceivedPage(writtenPage(HOSTILE_REPORT, LOG));
  assert.deepEqual(page.problems, []);
  assert.equal(page.reportText, reportBlock(HOSTILE_REPORT));
  assert.deepEqual(JSON.parse(page.reportText), JSON.parse(HOSTILE_REPORT));   // the escapes read back as the names
  assert.equal(page.logText, LOG);
});

test("a page whose call left no log lines gives an empty log, with no problem", () => {
  const page = readReceivedPage(writtenPage("{}", ""));
  assert.deepEqual(page, { reportText: "{}", logText: "", problems: [] });
  assert.deepEqual(logOfPage(page.logText), { logText: null, note: "The call that wrote this page left no log lines (device_log_debug.txt could not be written where it ran)." });
});

// Pages that stray from the shape --html writes: each is refused whole, with
// the reason and where it stands.
const written = writtenPage("{\"system\": {}}", "x");
const FAKE = REPORT_OPEN + "{\"fake\": 1}" + CLOSE;
const STRAYS = [
  ["any other page", "<!doctype html><html><body><p id=\"vantrel-report\">{}</p></body></html>", /does not start with <!DOCTYPE html>/],
  ["no report element", viewerPage("", "").replace(/\n\n<script>[^]*/, ""), /no report element/],
  ["a report element of another type", written.replace(REPORT_OPEN, REPORT_OPEN.replace("application/json", "text/javascript")), /a tag the viewer's page does not have/],
  ["the id written with a character reference", written.replace(REPORT_OPEN, REPORT_OPEN.replace("vantrel-report", "&#118;antrel-report")), /a tag the viewer's page does not have/],
  ["a fake element in an end tag's quoted attribute", written.replace("</head>", "</p title=\">" + FAKE + "\"></head>"), /an end tag the viewer's page does not write so/],
  ["a comment ended by --!>", written.replace("</head>", COMMENT + " --!>" + FAKE + " --></head>"), /a comment that a browser ends elsewhere/],
  ["an abrupt comment", written.replace("</head>", "\x3C!-->" + FAKE + "--></head>"), /a comment that a browser ends elsewhere/],
  ["CDATA inside SVG", written.replace("<body>", "<body><svg><![CDATA[" + FAKE + "]]></svg>"), /a tag the viewer's page does not have/],
  ["a template", written.replace("<body>", "<body><template>" + FAKE + "</template>"), /a tag the viewer's page does not have/],
  ["svg title around the real element", written.replace(REPORT_OPEN, "<svg><title>" + REPORT_OPEN), /a tag the viewer's page does not have/],
  ["math around the real element", written.replace(REPORT_OPEN, "<math>" + REPORT_OPEN), /a tag the viewer's page does not have/],
  ["another character encoding", written.replace("<meta charset=\"utf-8\">", "<meta charset=\"windows-1252\">"), /a character encoding other than UTF-8/],
  ["no encoding declared", written.replace("<meta charset=\"utf-8\">", ""), /does not declare UTF-8/],
  ["the encoding declared too late for a browser", written.replace("<meta charset=\"utf-8\">", "\x3C!-- " + "x".repeat(1024) + " --><meta charset=\"utf-8\">"), /does not declare UTF-8/],
  ["the encoding set by http-equiv", written.replace("<head>", "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-16\">"), /encoding set by http-equiv/],
  ["a script before the report element", written.replace("</head>", "<script>var a;</script></head>"), /a tag the viewer's page does not have/],
  ["an element with the report's id before it", written.replace("<body>", "<body><div id=\"vantrel-report\">{}</div>"), /an element with the id of the report/],
  ["an attribute in single quotes", written.replace("<html lang=\"en\">", "<html lang='en'>"), /attributes in double quotes/],
  ["an attribute written twice", written.replace("<html lang=\"en\">", "<html lang=\"en\" lang=\"de\">"), /an attribute written twice/],
  ["a title not closed as written", written.replace("</title>", "</title >"), /a <title> without its end tag/],
  ["markup pasted into the report element", written.replace("{\"system\"", "{\"a\": \"<b>b</b>\", \"system\""), /the report element holds "<"/],
  ["an ampersand in the report element", written.replace("{\"system\"", "{\"a\": \"&amp;\", \"system\""), /the report element holds "&"/],
  ["a page cut short in the report element", written.split("{\"system\"")[0] + "{\"sys", /the report element is not closed/],
  ["a second report element after the first", written.replace(CLOSE + "\n" + LOG_OPEN, CLOSE + FAKE + "\n" + LOG_OPEN), /a line end was expected/],
  ["a log element of another encoding", written.replace("data-encoding=\"json\"", "data-encoding=\"base64\""), /the log element was expected/],
  ["an html tag after the log that would give the root the report's id", written.replace("</body>", "<html id=\"vantrel-report\"></body>"), /<\/body> was expected/],
  ["the script double-escape in the viewer's script", written.replace("var other", "var c = '\x3C!--<script>'; var other"), /a comment opening inside the viewer's script/],
  ["more after the page's end", written + "<p>more</p>", /expected to end with <\/html>/],
];

test("a page that strays from the shape --html writes is refused whole, saying where and why", () => {
  for (const [what, text, reason] of STRAYS) {
    const page = readReceivedPage(text);
    assert.equal(page.reportText, null, what);
    assert.equal(page.logText, null, what);
    assert.equal(page.problems.length, 1, what);
    assert.match(page.problems[0], /^The page strays from its shape at line \d+, column \d+ \(/, what);
    assert.match(page.problems[0], reason, what + ": " + page.problems[0]);
    assert.match(page.problems[0], /not a page as vantrel-query.exe --html writes it/, what);
    assert.deepEqual(logOfPage(page.logText), { logText: null, note: "The log of this page could not be read, so none is shown with its report." });
  }
});

test("a page as --html writes it is read with a byte-order mark and with CR LF line ends, as a browser reads them", () => {
  const crlf = writtenPage(HOSTILE_REPORT, LOG).replace(/\n/g, "\r\n");
  const page = readReceivedPage("\uFEFF" + crlf);
  assert.deepEqual(page.problems, []);
  assert.equal(page.reportText, reportBlock(HOSTILE_REPORT));
  assert.equal(page.logText, LOG);
});

test("the viewer itself (both elements empty) gives no report and says so", () => {
  const page = readReceivedPage(viewerPage(EMPTY_REPORT_SLOT, EMPTY_LOG_SLOT));
  assert.equal(page.reportText, null);
  assert.equal(page.logText, null);
  assert.match(page.problems[0], /report element is empty/);
  assert.match(page.problems[1], /log element is empty/);
});

test("a log element that is not one JSON string is named, and the report still taken", () => {
  const page = readReceivedPage(writtenPage("{}", "x").replace("\"x\"", "\"x\" \"y\""));
  assert.equal(page.reportText, "{}");
  assert.equal(page.logText, null);
  assert.deepEqual(page.problems, ["The page's log element does not hold the one JSON string that --html writes: the log cannot be read."]);
});

test("the viewer's own elements are read as a received page's are", () => {
  const cases = [
    // [content, data-encoding, log text, problem part]
    ["\"a\\r\\nb\"", "json", "a\r\nb", ""],
    [" \"x\" ", "JSON", "x", ""],
    ["\u00a0\"x\"", "json", null, "one JSON string"],
    ["raw log\r\n", null, "raw log\r\n", ""],
    ["raw log", "base64", null, "data-encoding \u201cbase64\u201d"],
  ];
  for (const [content, encoding, logText, part] of cases) {
    const log = logOfElement(content, encoding);
    assert.equal(log.logText, logText, content);
    assert.ok(part ? log.problem.includes(part) : log.problem === "", content + ": " + log.problem);
  }
  // Only the blanks JSON allows are taken from around a report.
  assert.equal(elementText("\r\n\t {} \n"), "{}");
  assert.equal(elementText("\uFEFF{}\u00a0"), "\uFEFF{}\u00a0");
});

test("a page is told from a report and from a log", () => {
  const cases = [
    ["<!DOCTYPE html>\n<html>", true], ["\uFEFF \r\n\t<html>", true], ["<", true],
    ["{\n\t\"media\": {}}", false], ["\uFEFF{}", false], ["", false], ["   ", false],
    ["2026/12/22  15: 8:13\r\n Begin detect_query\r\n", false], ["[1]", false],
  ];
  for (const [text, page] of cases) assert.equal(looksLikePage(text), page, JSON.stringify(text));
});

test("no module's text can end or change the page's script element it is put in", () => {
  const dir = path.join(__dirname, "..", "..", "viewer", "src");
  for (const name of fs.readdirSync(dir).filter((n) => n.endsWith(".js"))) {
    const text = fs.readFileSync(path.join(dir, name), "utf8");
    assert.ok(!/<\/script|<!--|<\/body/i.test(text), name + " holds an end tag or comment opening");
  }
});
