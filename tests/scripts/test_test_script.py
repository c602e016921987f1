"""scripts/test.sh with stand-ins for the build, the Wine sessions and ctest:
as another user than root it stops before anything else with one message;
as root it runs both builds' ctest with the arguments given, each build in a
session of its own, and fails when either build's tests fail."""
import os
import pwd
import shutil
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "test.sh")

# Stand-ins: each appends what it was asked to the file CALLS; ctest exits
# with FAILING_STATUS in the build tree whose path ends with FAILING_TREE.
STAND_INS = {
    "scripts/build.sh": 'echo "build" >>"$CALLS"\n',
    "scripts/wine-session.sh": 'echo "session $1 $VANTREL_BUILD" >>"$CALLS"\n',
    "bin/ctest": 'echo "ctest $*" >>"$CALLS"\n'
                 'case "$2" in *"$FAILING_TREE") exit "${FAILING_STATUS:-0}" ;; esac\n',
}


class TestScript(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vantrel-test-script-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        for folder in ("scripts", "bin"):
            os.mkdir(os.path.join(self.root, folder))
        shutil.copy(SCRIPT, os.path.join(self.root, "scripts", "test.sh"))
        for name, body in STAND_INS.items():
            path = os.path.join(self.root, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n" + body)
            os.chmod(path, 0o755)
        self.calls = os.path.join(self.root, "calls")
        os.chmod(self.root, 0o755)

    def run_script(self, args=(), env=None, user=None):
        full_env = dict(os.environ, PATH=os.path.join(self.root, "bin") + ":" + os.environ["PATH"],
                        CALLS=self.calls, FAILING_TREE="none", VANTREL_JOBS="3")
        full_env.pop("VANTREL_BUILD", None)
        full_env.update(env or {})
        command = ["bash", os.path.join(self.root, "scripts", "test.sh")] + list(args)
        if user:
            command = ["setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups"] + command
        return subprocess.run(command, env=full_env, cwd=self.root, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=60)

    def called(self):
        if not os.path.exists(self.calls):
            return []
        with open(self.calls) as f:
            return f.read().splitlines()

    def test_another_user_is_stopped_with_one_message(self):
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            self.fail("needs root and setpriv (util-linux) to run the script as another user")
        nobody = str(pwd.getpwnam("nobody").pw_uid)
        result = self.run_script(["-R", "redact"], user=nobody)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertRegex(lines[0], r"^test: the tests need root \(.*\): run sudo .*test\.sh -R redact$")
        self.assertEqual(self.called(), [])

    def test_both_builds_get_the_arguments_each_in_a_session_of_its_own(self):
        if os.geteuid() != 0:
            self.fail("needs root: scripts/test.sh stops without it")
        build32 = os.path.join(self.root, "build")
        build64 = os.path.join(build32, "x64")
        for failing, status in (("none", 0), ("/build", 1), ("/x64", 1)):
            with self.subTest(failing=failing):
                if os.path.exists(self.calls):
                    os.remove(self.calls)
                result = self.run_script(["-R", "net"], env={"FAILING_TREE": failing, "FAILING_STATUS": "8"})
                self.assertEqual(result.returncode, status, result.stderr)
                calls = self.called()
                self.assertEqual(calls[0], "build")
                for build in (build32, build64):
                    mine = [c for c in calls if c.endswith(" " + build) or " %s " % build in c]
                    self.assertEqual(mine, ["session start " + build,
                                            "ctest --test-dir %s --output-on-failure -j3 -R net" % build,
                                            "session stop " + build])
                self.assertEqual(len(calls), 7, calls)


if __name__ == "__main__":
    unittest.main()
