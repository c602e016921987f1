"use strict";
// readReceivedPage over pages as vantrel-query.exe --html writes them (the
// writer below does what tools/html_report.cpp does) and over pages that
// were cut, changed or made by hand.
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");

const { looksLikePage, readReceivedPage, elementText, logOfElement, logOfPage } = require("../../viewer/src/received_page.js");

// tools/html_report.cpp: '<', '>' and '&' as \u00XX in the report; the log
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

const FAULTY = [
  {
    name: "the viewer page itself: both elements empty",
    page: viewerPage(EMPTY_REPORT_SLOT, EMPTY_LOG_SLOT),
    report: null, log: null, problems: [/report element is empty/, /log element is empty/],
  },
  {
    name: "any other page: no elements at all",
    page: "<!doctype html><html><body><p id=\"vantrel-report\">{}</p><script>var x = 1;</script></body></html>",
    report: null, log: null, problems: [/no report element/, /no log element/],
  },
  {
    name: "two report elements",
    page: writtenPage("{\"a\": 1}", "x").replace("</head>", REPORT_OPEN + "{\"b\": 2}" + CLOSE + "</head>"),
    report: null, log: "x", problems: [/2 report elements/],
  },
  {
    name: "two log elements",
    page: writtenPage("{}", "x") + LOG_OPEN + "\"y\"" + CLOSE,
    report: "{}", log: null, problems: [/2 log elements/],
  },
  {
    name: "a report element of another type",
    page: writtenPage("{}", "x").replace(REPORT_OPEN, REPORT_OPEN.replace("application/json", "text/javascript")),
    report: null, log: "x", problems: [/type \u201ctext\/javascript\u201d, not application\/json/],
  },
  {
    name: "a page cut short inside the report element",
    page: writtenPage("{\"system\": {}}", "x").split("{\"system\"")[0] + "{\"sys",
    report: null, log: null, problems: [/report element is not closed/, /no log element/],
  },
  {
    name: "a log that is not one JSON string",
    page: writtenPage("{}", "x").replace("\"x\"", "\"x\" \"y\""),
    report: "{}", log: null, problems: [/log element does not hold the one JSON string/],
  },
  {
    name: "a log element of an encoding the viewer does not read",
    page: writtenPage("{}", "x").replace("data-encoding=\"json\"", "data-encoding=\"base64\n\n\""),
    report: "{}", log: null, problems: [/data-encoding \u201cbase64\\n\\n\u201d, which/],
  },
  {
    name: "markup pasted into the report element by hand is still data, and named",
    page: writtenPage("{}", "x").replace(REPORT_OPEN + "{}", REPORT_OPEN + "{\"a\": \"<b>bold</b>\"}"),
    // "</b>" does not end a script element: the element runs to its own end tag.
    report: "{\"a\": \"<b>bold</b>\"}", log: "x", problems: [/report element holds "<", ">" or "&"/],
  },
  {
    name: "a report pasted raw ends at the first end tag inside a name",
    page: viewerPage(REPORT_OPEN + "{\"n\": \"</script><script>alert(1)</script>\"}" + CLOSE, LOG_OPEN + "\"x\"" + CLOSE),
    report: "{\"n\": \"", log: "x", problems: [],
  },
];

for (const c of FAULTY) {
  test("a faulty page: " + c.name, () => {
    const page = readReceivedPage(c.page);
    assert.equal(page.reportText, c.report);
    assert.equal(page.logText, c.log);
    assert.equal(page.problems.length, c.problems.length, page.problems.join("\n"));
    c.problems.forEach((p, i) => assert.match(page.problems[i], p));
    page.problems.forEach((p) => assert.ok(!/\n/.test(p), "a problem on one line: " + p));
    // What the page shows: the page's own log or none, never an earlier file's log.
    const shown = logOfPage(page.logText);
    assert.equal(shown.logText, c.log);
    if (c.log === null) assert.match(shown.note, /log of this page could not be read/);
    else assert.equal(shown.note, "");
  });
}

test("a problem quotes a long name cut, on one line", () => {
  const page = readReceivedPage(writtenPage("{}", "x").replace(REPORT_OPEN, REPORT_OPEN.replace("application/json", "x".repeat(5000) + "\n")));
  assert.equal(page.problems.length, 1);
  assert.ok(page.problems[0].length < 200, page.problems[0]);
  assert.match(page.problems[0], /\(5001 characters\)/);
});

const MARKUP_CASES = [
  { name: "upper case, other attribute order, single and no quotes",
    page: "<HTML><SCRIPT ID=vantrel-report TYPE='Application/JSON' >{\"a\":1}</SCRIPT ><Script type=text/plain id=\"vantrel-log\" data-encoding=JSON>\"l\"</script\n>",
    report: "{\"a\":1}", log: "l" },
  { name: "the first of a repeated attribute counts",
    page: "<script id=\"vantrel-report\" id=\"other\" type=\"application/json\">{}</script><script id=vantrel-log id=x type=text/plain>raw log\r\n</script>",
    report: "{}", log: "raw log\r\n" },
  { name: "elements inside comments, attribute values and other raw text are no elements",
    page: "<!-- " + REPORT_OPEN + "{\"fake\":1}" + CLOSE + " --><div title=\"" + REPORT_OPEN + "\">" +
          "<textarea>" + LOG_OPEN + "\"fake\"" + CLOSE + "</textarea><title>" + LOG_OPEN + "</title><!---->" +
          "<script>var s = \"" + REPORT_OPEN + "\";</script><!-->" + REPORT_OPEN + "{\"real\":1}" + CLOSE +
          "<?xml " + LOG_OPEN + "?>" + LOG_OPEN + "\"real\"" + CLOSE,
    report: "{\"real\":1}", log: "real" },
  { name: "\"</\" and a character that starts no name opens a bogus comment to the next \">\"",
    page: "</ " + REPORT_OPEN + "{\"hidden\":1}" + CLOSE + "</>" + REPORT_OPEN + "{\"real\":1}" + CLOSE + "</1" + LOG_OPEN + "\"hidden\"" +
          CLOSE + LOG_OPEN + "\"real\"" + CLOSE + "</",
    report: "{\"real\":1}", log: "real" },
  { name: "an end tag must end the name: </scripts> does not close",
    page: REPORT_OPEN + "{\"a\": \"</scripts>\"}" + CLOSE + LOG_OPEN + "\"l\"" + CLOSE,
    report: "{\"a\": \"</scripts>\"}", log: "l", problems: 1 },
];

for (const c of MARKUP_CASES) {
  test("reading the markup: " + c.name, () => {
    const page = readReceivedPage(c.page);
    assert.equal(page.reportText, c.report);
    assert.equal(page.logText, c.log);
    assert.equal(page.problems.length, c.problems || 0, page.problems.join("\n"));
  });
}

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
    assert.ok(!/<\/script|<!--/i.test(text), name + " holds an end tag or comment opening");
  }
});
