"""scripts/setup.sh on a machine that lacks a package, with stand-ins for the
package tools that talk as Debian's do on a fresh machine: their output goes
to the setup log, never to the terminal, and a failed install says where the
log is."""
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

SETUP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "setup.sh")
CHATTER = "debconf: delaying package configuration, since apt-utils is not installed"

# Stand-ins: every package is installed but chromium; apt-get talks on both
# streams and its install ends with FAKE_INSTALL_STATUS.
TOOLS = {
    "dpkg-query": 'case "$3" in chromium) printf "unknown ok not-installed" ;; *) printf "install ok installed" ;; esac\n',
    "dpkg": 'echo i386\n',
    "apt-get": 'echo "Reading package lists..."\necho "%s" >&2\n'
               'case " $* " in *" install "*) exit "${FAKE_INSTALL_STATUS:-0}" ;; esac\n' % CHATTER,
    "sudo": 'exec "$@"\n',
}


class SetupLog(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vantrel-setup-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        os.mkdir(os.path.join(self.root, "scripts"))
        shutil.copy(SETUP, os.path.join(self.root, "scripts", "setup.sh"))
        # cJSON and the locales are there already: only the install runs.
        deps = os.path.join(self.root, ".deps")
        os.makedirs(os.path.join(deps, "cjson"))
        open(os.path.join(deps, "cjson", "cJSON.c"), "w").close()
        for locale in ("ja_JP", "zh_CN", "ko_KR", "zh_TW"):
            os.makedirs(os.path.join(deps, "locale", locale + ".UTF-8"))
        self.bin = os.path.join(self.root, "bin")
        os.mkdir(self.bin)
        for name, body in TOOLS.items():
            path = os.path.join(self.bin, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n" + body)
            os.chmod(path, stat.S_IRWXU)
        self.log = os.path.join(deps, "setup.log")

    def run_setup(self, install_status):
        env = dict(os.environ, PATH=self.bin + ":/usr/bin:/bin", FAKE_INSTALL_STATUS=str(install_status))
        return subprocess.run(["bash", os.path.join(self.root, "scripts", "setup.sh")], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)

    def test_package_tools_talk_only_to_the_log(self):
        cases = [  # (install status, exit status, standard error)
            (0, 0, ""),
            (100, 1, "setup: '%senv DEBIAN_FRONTEND=noninteractive apt-get install -y -qq chromium' failed; "
             "the package tools' output is in %s\n" % ("" if os.getuid() == 0 else "sudo ", self.log)),
        ]
        for install_status, status, stderr in cases:
            with self.subTest(install_status=install_status):
                result = self.run_setup(install_status)
                self.assertEqual((result.returncode, result.stderr), (status, stderr), result.stdout)
                self.assertIn("setup: installing chromium (the package tools' output goes to %s)" % self.log,
                              result.stdout)
                self.assertNotIn(CHATTER, result.stdout)
                with open(self.log) as f:
                    self.assertIn(CHATTER, f.read())


if __name__ == "__main__":
    unittest.main()
