"""The whole report from a host that runs with UTF-8 as its ANSI code page
(65001, a copy of vantrel-query.exe with a manifest beside it), in a network
namespace of the test's own that holds an adapter with a Japanese name, with
the audio devices of a PulseAudio daemon of the test's own named in Japanese
and beyond the Basic Multilingual Plane, on the Core Audio path and on the
Windows XP path (the wave devices): every name comes back whole, and the
host's file name, longer than the process name's 127 bytes in UTF-8, is listed
by its longest whole-character start that fits.

Wine's GetUserNameA keeps as many bytes of a UTF-8 user name as it has UTF-16
units, breaking its last character (Windows gives the whole name): the report
still parses, and the user name is a whole-character start of the real one."""
import os
import shutil
import unittest

import report_schema
import vantrel_wine
from test_media import WINE_DEFAULT_DEVICE, PulseDaemon, require_pulseaudio
from test_net import OwnNamespaceTest

ADAPTER = "\u8868\u793a\u30bd\u30d5\u30c8"  # 表示ソフト: 15 bytes, as many as a Linux interface name holds
SPEAKERS = "\u30b9\u30d4\u30fc\u30ab\u30fc\u8868\u793a\u30bd\u30d5\u30c8"  # スピーカー表示ソフト
MICROPHONE = "\u30de\u30a4\u30af\U0001F3A4\u8868\u793a"  # マイク🎤表示: a surrogate pair in UTF-16
# 133 bytes and ".exe" in UTF-8: the cut at 127 falls inside a character.
HOST_NAME = "\u8868\u793a\u30bd\u30d5\u30c8\U0001F600" * 7 + ".exe"
XP_HOST_NAME = "vq-utf8-xp.exe"
USER = "\u30bd\u30d5\u30c8\u8868\u793a\u30bd\u30d5\u30c8\u8868\u793a"  # ソフト表示ソフト表示
PROCESS_NAME_ROOM = 127


def whole_start(text, room):
    """The longest start of `text` that takes at most `room` bytes in UTF-8."""
    start = ""
    for ch in text:
        if len((start + ch).encode("utf-8")) > room:
            break
        start += ch
    return start


class Utf8Host(OwnNamespaceTest):
    def setUp(self):
        require_pulseaudio(self)
        super().setUp()
        if not self.ns.add_link(ADAPTER):
            self.fail("cannot run without an interface of its own: neither dummy nor ifb ones can be created")
        for step in (["ip", "link", "set", "lo", "up"],
                     ["ip", "addr", "add", "192.0.2.10/24", "dev", ADAPTER],
                     ["ip", "link", "set", ADAPTER, "up"]):
            self.ns.run(step)
        self.daemon = PulseDaemon(os.path.join(self.dir, "pulse-home"), SPEAKERS, MICROPHONE)
        os.mkdir(self.daemon.folder)
        self.addCleanup(self.daemon.stop)
        self.daemon.start()
        self.assertEqual([d for d, _ in self.daemon.devices("sinks")], [SPEAKERS])
        self.assertEqual(sorted(d for d, _ in self.daemon.devices("sources")),
                         sorted(["Monitor of " + SPEAKERS, MICROPHONE]))
        self.host_dir = os.path.join(self.dir, "host")
        os.mkdir(self.host_dir)
        shutil.copy(os.path.join(vantrel_wine.DIST, "Vantrel.dll"), self.host_dir)

    def report(self, exe_name):
        """The report of a UTF-8 copy of the host, checked against the schema."""
        exe = vantrel_wine.utf8_copy(os.path.join(vantrel_wine.DIST, "vantrel-query.exe"), self.host_dir, exe_name)
        env = {"LC_ALL": "C.UTF-8", "PULSE_SERVER": self.daemon.server(), "USER": USER, "LOGNAME": USER}
        result = self.ns.wine([exe], cwd=self.host_dir, env=env)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        text = result.stdout.decode("utf-8")
        self.assertNotIn("\ufffd", text)
        return report_schema.validate_text(text.rstrip("\n"))

    def check_common(self, report):
        self.assertEqual([a["name"] for a in report["net"]["networkCard"]["list"]], ["lo", ADAPTER])
        user = report["system"]["name"]["userName"]
        self.assertTrue(USER.startswith(user), user)

    def check_audio(self, audio, names):
        for direction, expected in (("playout", [SPEAKERS]), ("recording", ["Monitor of " + SPEAKERS, MICROPHONE])):
            self.assertEqual(sorted(d["name"] for d in audio[direction]["list"]),
                             sorted([WINE_DEFAULT_DEVICE] + [names(name) for name in expected]), direction)

    def test_every_name_whole_on_both_audio_paths(self):
        report = self.report(HOST_NAME)
        self.check_common(report)
        self.check_audio(report["media"]["audio"], lambda name: name)
        process_name = whole_start(HOST_NAME, PROCESS_NAME_ROOM)
        # The next character would have crossed the bound.
        self.assertGreater(len(process_name.encode("utf-8")), PROCESS_NAME_ROOM - 4)
        self.assertLess(len(process_name.encode("utf-8")), PROCESS_NAME_ROOM)
        self.assertIn(process_name, [p["name"] for p in report["process"]["process"]["info"]])

        key = "HKCU\\Software\\Wine\\AppDefaults\\" + XP_HOST_NAME
        self.assertEqual(self.ns.wine(["reg", "add", key, "/v", "Version", "/d", "winxp", "/f"],
                                      cwd=self.host_dir).returncode, 0)
        report = self.report(XP_HOST_NAME)
        self.assertTrue(report["system"]["os"]["osVersion"].startswith("Windows XP"), report["system"]["os"])
        self.check_common(report)
        # A wave device's name holds 31 UTF-16 units; these fit.
        self.check_audio(report["media"]["audio"], lambda name: name)
        self.assertIn(XP_HOST_NAME, [p["name"] for p in report["process"]["process"]["info"]])


if __name__ == "__main__":
    unittest.main()
