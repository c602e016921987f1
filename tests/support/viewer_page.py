"""The report viewer page (the build's dist/vantrel-report.html, assembled
from viewer/) in headless Chromium.

Shared by the viewer tests and the tests of vantrel-query.exe --html: fills
the page's two script elements as --html does, renders a page with
`--dump-dom` and reads the rendered document back: the text outside scripts
and styles, the text under each element with an id, the tags it holds."""
import base64
import collections
import hashlib
import html.parser
import json
import os
import re
import select
import shutil
import subprocess
import tempfile

import vantrel_wine

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("VANTREL_BUILD", os.path.join(ROOT, "build"))
VIEWER = os.path.join(BUILD, "dist", "vantrel-report.html")
CHROMIUM = os.environ.get("VANTREL_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")

REPORT_SLOT = '<script type="application/json" id="vantrel-report"></script>'
LOG_SLOT = '<script type="text/plain" id="vantrel-log"></script>'
REPORT_MAX_UNITS = vantrel_wine.RESULT_BUFFER_UNITS - 1

# A name that would run script if any of it were taken as markup; each sets
# a mark on the root element that the tests look for.
MARK = "data-pwned"
HOSTILE_NAMES = [
    "<img src=x onerror=\"document.documentElement.setAttribute('data-pwned','img')\">",
    "</script><script>document.documentElement.setAttribute('data-pwned','script')</script>",
    "<svg onload=\"document.documentElement.setAttribute('data-pwned','svg')\"></svg>",
    "<!--<script>document.documentElement.setAttribute('data-pwned','comment')</script>-->",
    "</SCRIPT ><iframe srcdoc=x onload=\"document.documentElement.setAttribute('data-pwned','iframe')\"></iframe>",
]
# Tags the viewer never makes: any of them in the rendered page came from data.
FOREIGN_TAGS = ("img", "svg", "iframe", "object", "embed")


def html_safe_json(text):
    """JSON text with '<', '>' and '&' as escapes: nothing can close the script element."""
    return text.replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026")


def viewer_text():
    with open(VIEWER, encoding="utf-8") as f:
        return f.read()


def script_hash(script):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(script.encode("utf-8")).digest()).decode()


def with_test_script(page, script):
    """The page with a script of the test after the viewer's own, allowed by
    its hash in the page's policy (a page the test makes, as anyone could)."""
    body = "\n%s\n" % script
    policy = re.search(r"script-src ([^;\"]*)", page)
    assert policy, "the page has no script-src"
    page = page[:policy.end(1)] + " " + script_hash(body) + page[policy.end(1):]
    return page.replace("</body>", "<script>%s</script>\n</body>" % body)


def page_with(report_text=None, log_text=None, script=None):
    """The viewer with a report and a log block embedded as --html embeds them,
    and an extra script of the test run after the viewer's own."""
    page = viewer_text()
    assert page.count(REPORT_SLOT) == 1 and page.count(LOG_SLOT) == 1
    if report_text is not None:
        page = page.replace(REPORT_SLOT, REPORT_SLOT.replace("></", ">" + html_safe_json(report_text) + "</"))
    if log_text is not None:
        block = '<script type="text/plain" id="vantrel-log" data-encoding="json">%s</script>' % html_safe_json(
            json.dumps(log_text))
        page = page.replace(LOG_SLOT, block)
    if script is not None:
        page = with_test_script(page, script)
    return page


def js_bytes(data):
    """A JavaScript expression for a Uint8Array of `data`."""
    return 'Uint8Array.from(atob("%s"), function (c) { return c.charCodeAt(0); })' % base64.b64encode(data).decode()


def js_text(text):
    return html_safe_json(json.dumps(text))


def capture(element_id, expression):
    """Script that writes the text of `expression` into a new <pre id=element_id>."""
    return ('(function () { var p = document.createElement("pre"); p.id = %s; p.textContent = %s; '
            'document.body.appendChild(p); })();' % (json.dumps(element_id), expression))


def chromium_command(user_data_dir, *args):
    command = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + user_data_dir]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    return command + list(args)


def run_chromium(*args):
    profile = tempfile.mkdtemp(prefix="vantrel-chromium-")
    try:
        result = subprocess.run(chromium_command(profile, *args), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=300)
        if result.returncode != 0:
            raise AssertionError("chromium exited %d: %s" % (result.returncode, result.stderr.decode(errors="replace")[-2000:]))
        return result.stdout
    finally:
        shutil.rmtree(profile, ignore_errors=True)


class Rendered(html.parser.HTMLParser):
    """The rendered document: .text (outside script and style), .by_id[id],
    .tags (a count per tag), .root (attributes of <html>), .title."""
    VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}

    def __init__(self, dom):
        super().__init__(convert_charrefs=True)
        self.dom, self.parts, self.tags, self.root, self.title = dom, [], collections.Counter(), {}, ""
        self._stack, self._texts = [], collections.defaultdict(list)
        self.feed(dom)
        self.close()
        self.text = "".join(self.parts)
        self.by_id = collections.defaultdict(str, {k: "".join(v) for k, v in self._texts.items()})

    def handle_starttag(self, tag, attrs):
        self.tags[tag] += 1
        if tag == "html":
            self.root = dict(attrs)
        if tag not in self.VOID:
            self._stack.append((tag, dict(attrs).get("id")))

    def handle_endtag(self, tag):
        for i in range(len(self._stack) - 1, -1, -1):
            if self._stack[i][0] == tag:
                del self._stack[i:]
                break

    def handle_data(self, data):
        tags = [t for t, _ in self._stack]
        if "title" in tags:
            self.title += data
            return
        if "script" in tags or "style" in tags:
            return
        self.parts.append(data)
        for _, element_id in self._stack:
            if element_id:
                self._texts[element_id].append(data)

    def has_message(self):
        return "hidden" not in re.search(r'<div id="message"[^>]*>', self.dom).group(0)


def render_file(path):
    """Renders the page at `path` (its scripts run to the end, timers included)."""
    dom = run_chromium("--virtual-time-budget=3000", "--dump-dom", "file://" + os.path.abspath(path))
    return Rendered(dom.decode("utf-8"))


class DevToolsPipe:
    """Chromium driven over its debugging pipe (it reads commands from its
    file 3 and writes answers and events to its file 4, each JSON text ended by NUL)."""

    def __init__(self, commands, answers):
        self.commands, self.answers, self.buffer, self.events, self.next_id = commands, answers, b"", [], 0

    def message(self):
        while b"\0" not in self.buffer:
            ready, _, _ = select.select([self.answers], [], [], 300)
            chunk = os.read(self.answers, 65536) if ready else b""
            if not chunk:
                raise AssertionError("chromium stopped answering on its debugging pipe")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def call(self, method, session=None, **params):
        self.next_id += 1
        command = {"id": self.next_id, "method": method, "params": params}
        if session:
            command["sessionId"] = session
        os.write(self.commands, json.dumps(command).encode("utf-8") + b"\0")
        while True:
            answer = self.message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise AssertionError("%s: %s" % (method, answer["error"]))
                return answer["result"]
            self.events.append(answer)

    def wait_event(self, method, session):
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method and event.get("sessionId") == session:
                    return self.events.pop(i)
            self.events.append(self.message())


class PageSession:
    """A page open in Chromium, driven over its debugging pipe: evaluate an
    expression, wait until one holds, choose files for a file input, as a
    user would. Use as a context manager; extra Chromium flags in `flags`."""

    def __init__(self, path, flags=()):
        self.profile = tempfile.mkdtemp(prefix="vantrel-chromium-")
        to_chromium, commands = os.pipe()
        answers, from_chromium = os.pipe()

        def pipe_files():
            os.dup2(to_chromium, 3)
            os.dup2(from_chromium, 4)
            os.set_inheritable(3, True)
            os.set_inheritable(4, True)

        self.process = subprocess.Popen(chromium_command(self.profile, "--remote-debugging-pipe", *flags, "about:blank"),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        close_fds=False, preexec_fn=pipe_files)
        os.close(to_chromium)
        os.close(from_chromium)
        self.fds = (commands, answers)
        try:
            self.pipe = DevToolsPipe(commands, answers)
            target = self.pipe.call("Target.createTarget", url="about:blank")["targetId"]
            self.session = self.pipe.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
            self.pipe.call("Page.enable", self.session)
            self.pipe.call("Page.navigate", self.session, url="file://" + os.path.abspath(path))
            self.pipe.wait_event("Page.loadEventFired", self.session)
        except BaseException:
            self.close()
            raise

    def call(self, method, **params):
        return self.pipe.call(method, self.session, **params)

    def evaluate(self, expression):
        """The value of a page expression (a promise is awaited)."""
        answer = self.call("Runtime.evaluate", awaitPromise=True, returnByValue=True, expression=expression)
        if "exceptionDetails" in answer:
            raise AssertionError("the page failed on %s: %s" % (expression[:200], answer["exceptionDetails"]))
        return answer["result"].get("value")

    def wait(self, ready, limit=240):
        """Looks at `ready` again at each turn of the page's event loop until it
        holds and returns the page as rendered then; `limit` seconds only keep
        a page that never gets there from hanging the test."""
        page = self.evaluate(
            "new Promise(function (done) { var limit = Date.now() + %d; (function look() {"
            " if (%s) done(document.documentElement.outerHTML); else if (Date.now() > limit) done(null);"
            " else setTimeout(look, 20); })(); })" % (limit * 1000, ready))
        if page is None:
            raise AssertionError("the page did not come to %s within %d s" % (ready, limit))
        return Rendered(page)

    def choose_files(self, selector, paths):
        """Chooses files (or, for a folder picker, a folder) for a file input."""
        root = self.call("DOM.getDocument")["root"]["nodeId"]
        node = self.call("DOM.querySelector", nodeId=root, selector=selector)["nodeId"]
        self.call("DOM.setFileInputFiles", nodeId=node, files=[os.path.abspath(p) for p in paths])

    def close(self):
        for fd in self.fds:
            os.close(fd)
        self.fds = ()
        self.process.kill()
        self.process.wait(timeout=60)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def render_when(path, ready):
    """Renders the page at `path` and reads it back once the page's expression
    `ready` is true."""
    with PageSession(path) as page:
        return page.wait(ready)


def render(page, folder, ready=None):
    """Renders `page`; with `ready`, once that expression of the page is true."""
    path = os.path.join(folder, "page.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)
    return render_file(path) if ready is None else render_when(path, ready)


def screenshot(page_path, png_path, size="1280,2400"):
    run_chromium("--hide-scrollbars", "--window-size=" + size, "--screenshot=" + png_path,
                 "file://" + os.path.abspath(page_path))


class ChromiumTest:
    """Mixin of a test (a unittest.TestCase with a folder self.dir) that renders
    viewer pages. scripts/setup.sh installs Chromium: without it the test
    fails, it never skips."""

    def setUp(self):
        if not CHROMIUM:
            self.fail("Chromium not found (scripts/setup.sh installs it): put chromium on PATH or set VANTREL_CHROMIUM")
        super().setUp()

    def render(self, report=None, log=None, script=None, ready=None):
        return render(page_with(report, log, script), self.dir, ready)


class ViewerTest(ChromiumTest, vantrel_wine.TempDirTest):
    """Renders pages in a fresh folder of its own."""


class RealReportViewerTest(ViewerTest):
    """Renders pages of one real report of the DLL under Wine and its log block
    (self.text, self.report, self.log), taken once for the class."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.text, cls.report, cls.log = vantrel_wine.run_query_with_log()


# The same checks for every way a page comes to be.

def check_shows_report(test, rendered, report):
    """The OS name, every process name and every disk of the report are in the rendered page."""
    test.assertFalse(rendered.has_message(), rendered.by_id["message"])
    test.assertIn(report["system"]["os"]["osVersion"].strip(), rendered.by_id["os-name"])
    table = rendered.by_id["process-table"]
    for process in report["process"]["process"]["info"]:
        test.assertIn(process["name"], table)
    disks = rendered.by_id["disks"]
    for disk in report["coreDevice"]["disk"]["info"]:
        test.assertIn(disk["name"], disks)
        test.assertIn("free %s of %s" % (disk["qwFreeBytes"], disk["qwTotalBytes"]), disks)


def check_reasons(test, rendered, reasons):
    """Each absent section is listed with the log's lines that say why: {key: [lines]}."""
    for key, lines in reasons.items():
        entry = rendered.by_id["absent-" + key]
        test.assertIn("is absent", entry)
        for line in lines:
            test.assertIn(line, entry)


def check_nothing_ran(test, rendered, names):
    """Every hostile name is shown as its own text, and none of it became markup or ran."""
    for name in names:
        test.assertIn(name, rendered.text)
    test.assertNotIn(MARK, rendered.root)
    for tag in FOREIGN_TAGS:
        test.assertEqual(rendered.tags[tag], 0, tag)
    test.assertTrue(rendered.title.startswith("Vantrel report"), rendered.title)
