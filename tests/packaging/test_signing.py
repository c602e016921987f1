"""scripts/package.sh's signing stage: with a certificate and key of the
user's (here a throw-away pair the test makes), the DLL and the host of both
archives carry an Authenticode signature that osslsigncode verifies against
that certificate, and the checksums are those of the signed archives."""
import filecmp
import hashlib
import os
import shutil
import tempfile
import unittest

import packaging
import pe_version

VERSION = packaging.project_version()
FOLDERS = ["vantrel-%s-%s" % (VERSION, arch) for arch in ("win32", "win64")]
SIGNED = ["bin/Vantrel.dll", "bin/vantrel-query.exe"]


def make_certificate(folder, name, passphrase=None):
    """A self-signed code-signing certificate and its key (PEM); the key is
    encrypted when a passphrase is given, which then lies in a file."""
    cert, key = os.path.join(folder, name + ".crt"), os.path.join(folder, name + ".key")
    args = ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-keyout", key, "-out", cert, "-days", "2",
            "-subj", "/CN=Vantrel test signing %s" % name, "-addext", "extendedKeyUsage=codeSigning"]
    pass_file = None
    if passphrase:
        pass_file = os.path.join(folder, name + ".pass")
        with open(pass_file, "w") as f:
            f.write(passphrase + "\n")
        args += ["-passout", "file:" + pass_file]
    else:
        args += ["-noenc"]
    packaging.checked(args)
    return cert, key, pass_file


class SignedRelease(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        packaging.require_tools("osslsigncode", "openssl", "unzip")
        cls.dir = tempfile.mkdtemp(prefix="vantrel-signing-")
        cls.plain = make_certificate(cls.dir, "plain")
        cls.locked = make_certificate(cls.dir, "locked", passphrase="not a real secret")
        cls.stranger = make_certificate(cls.dir, "stranger")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def verify(self, path, cert):
        return packaging.run(["osslsigncode", "verify", "-CAfile", cert, "-in", path])

    def test_signed_files_verify_against_the_users_certificate_only(self):
        cert, key, pass_file = self.locked
        # From the environment, and from options with an encrypted key.
        cases = (("environment", self.plain[0], {"VANTREL_SIGN_CERT": self.plain[0], "VANTREL_SIGN_KEY": self.plain[1]}, []),
                 ("options", cert, {}, ["--sign-cert", cert, "--sign-key", key, "--sign-pass-file", pass_file]))
        for label, signer, env, args in cases:
            with self.subTest(label):
                out = os.path.join(self.dir, "out-" + label)
                result = packaging.package(out, env=env, args=args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertNotIn("unsigned", result.stdout)
                with open(os.path.join(out, "SHA256SUMS")) as f:
                    sums = dict(reversed(line.split("  ")) for line in f.read().splitlines())
                for folder in FOLDERS:
                    with open(os.path.join(out, folder + ".zip"), "rb") as f:
                        self.assertEqual(sums[folder + ".zip"], hashlib.sha256(f.read()).hexdigest())
                    unpacked = os.path.join(self.dir, "unpacked-" + label)
                    packaging.unzip(os.path.join(out, folder + ".zip"), unpacked)
                    for name in SIGNED:
                        path = os.path.join(unpacked, folder, name)
                        self.assertIn("signed %s/%s" % (folder, name), result.stdout)
                        self.assertGreater(pe_version.certificate_table_size(path), 0, path)
                        verified = self.verify(path, signer)
                        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
                        self.assertIn("Signature verification: ok", verified.stdout)
                        self.assertNotEqual(self.verify(path, self.stranger[0]).returncode, 0, path)
                        # The signature is added; the resources stay as they were.
                        self.assertEqual(pe_version.read(path).strings["ProductVersion"], VERSION)
                    self.assertTrue(filecmp.cmp(os.path.join(unpacked, folder, "lib", "Vantrel.lib"),
                                                os.path.join(unpacked, folder, "lib", "libVantrel.dll.a"), shallow=False))
        # A signed host still runs and loads its signed DLL.
        program = os.path.join(self.dir, "unpacked-options", FOLDERS[1], "bin", "vantrel-query.exe")
        workdir = os.path.join(self.dir, "run")
        os.makedirs(workdir)
        self.assertIn("vantrel-query.exe", packaging.process_names(packaging.report_of(program, cwd=workdir)))

    def test_half_given_or_unreadable_signing_files_stop_before_any_archive(self):
        cert, key, _ = self.plain
        for label, env, message in (
                ("certificate only", {"VANTREL_SIGN_CERT": cert}, "needs both a certificate and a key"),
                ("key only", {"VANTREL_SIGN_KEY": key}, "needs both a certificate and a key"),
                ("missing key", {"VANTREL_SIGN_CERT": cert, "VANTREL_SIGN_KEY": key + ".absent"}, "cannot read")):
            with self.subTest(label):
                out = os.path.join(self.dir, "refused-" + label.replace(" ", "-"))
                result = packaging.package(out, env=env)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(out))

    def test_wrong_passphrase_fails_the_release(self):
        cert, key, _ = self.locked
        wrong = os.path.join(self.dir, "wrong.pass")
        with open(wrong, "w") as f:
            f.write("another phrase\n")
        out = os.path.join(self.dir, "wrong-pass")
        os.makedirs(out)
        with open(os.path.join(out, "SHA256SUMS"), "w") as f:  # an earlier release's, which must not survive
            f.write("0" * 64 + "  vantrel-0.9.0-win32.zip\n")
        result = packaging.package(out, args=["--sign-cert", cert, "--sign-key", key, "--sign-pass-file", wrong])
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("signing vantrel-%s-win32/bin/Vantrel.dll failed" % VERSION, result.stderr)
        self.assertFalse(os.path.exists(os.path.join(out, "SHA256SUMS")))


if __name__ == "__main__":
    unittest.main()
