"""scripts/package.sh: the two release archives (each build's install
layout) and SHA256SUMS, byte for byte the same from the same sources, named
with the project's version, which the files inside carry too, and usable
where they are unpacked."""
import hashlib
import os
import shutil
import tempfile
import time
import unittest
import zipfile

import packaging
import pe_version

VERSION = packaging.project_version()
EPOCH = 1700000000  # 2023-11-14 22:13:20 UTC, an even second as zip times are
ARCHIVES = ["vantrel-%s-%s.zip" % (VERSION, arch) for arch in ("win32", "win64")]


class ReleaseArchives(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        packaging.require_tools("zip", "unzip", "osslsigncode")
        cls.dir = tempfile.mkdtemp(prefix="vantrel-archives-")
        cls.out = os.path.join(cls.dir, "out")
        cls.result = packaging.package(cls.out, env={"SOURCE_DATE_EPOCH": str(EPOCH), "TZ": "UTC"}, umask=0o022)
        if cls.result.returncode != 0:
            raise AssertionError("package.sh failed:\n%s%s" % (cls.result.stdout, cls.result.stderr))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def archive(self, name):
        return os.path.join(self.out, name)

    def test_writes_both_archives_and_their_checksums_only(self):
        self.assertEqual(sorted(os.listdir(self.out)), sorted(ARCHIVES + ["SHA256SUMS"]))
        with open(self.archive("SHA256SUMS")) as f:
            lines = f.read().splitlines()
        expected = []
        for name in ARCHIVES:
            with open(self.archive(name), "rb") as f:
                expected.append("%s  %s" % (hashlib.sha256(f.read()).hexdigest(), name))
        self.assertEqual(lines, expected)
        packaging.checked(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=self.out)

    def test_same_sources_give_byte_identical_archives(self):
        # Another umask and zone, another staging folder: none of them may reach the archives.
        again = os.path.join(self.dir, "again")
        result = packaging.package(again, env={"SOURCE_DATE_EPOCH": str(EPOCH), "TZ": "Asia/Tokyo"}, umask=0o077)
        self.assertEqual(result.returncode, 0, result.stderr)
        for name in ARCHIVES + ["SHA256SUMS"]:
            with open(self.archive(name), "rb") as a, open(os.path.join(again, name), "rb") as b:
                self.assertTrue(a.read() == b.read(), name)

    def test_entries_are_the_install_layout_in_fixed_order_and_time(self):
        epoch = time.gmtime(EPOCH)[:6]
        for name in ARCHIVES:
            folder = name[:-len(".zip")]
            with zipfile.ZipFile(self.archive(name)) as archive:
                entries = archive.infolist()
            names = [e.filename for e in entries]
            self.assertEqual(names, [folder + "/" + f for f in packaging.LAYOUT], name)
            for entry in entries:
                self.assertEqual(entry.date_time, epoch, entry.filename)
                self.assertEqual(entry.extra, b"", entry.filename)  # no owner ids or local times
                self.assertEqual(entry.external_attr >> 16, 0o100644, entry.filename)

    def test_names_and_files_carry_the_projects_version(self):
        four = tuple(int(n) for n in (VERSION + ".0").split("."))
        unpacked = os.path.join(self.dir, "versions")
        for name in ARCHIVES:
            packaging.unzip(self.archive(name), unpacked)
            folder = os.path.join(unpacked, name[:-len(".zip")])
            for program in ("bin/Vantrel.dll", "bin/vantrel-query.exe"):
                info = pe_version.read(os.path.join(folder, program))
                self.assertEqual((info.file_version, info.product_version, info.strings["ProductVersion"]),
                                 (four, four, VERSION), name + ": " + program)
            with open(os.path.join(folder, "lib/cmake/Vantrel/VantrelConfigVersion.cmake")) as f:
                self.assertIn('set(PACKAGE_VERSION "%s")' % VERSION, f.read())

    def test_unpacked_archives_run_and_build_a_host(self):
        for name, bits in zip(ARCHIVES, (32, 64)):
            with self.subTest(archive=name):
                unpacked = os.path.join(self.dir, "unpacked %d" % bits)
                packaging.unzip(self.archive(name), unpacked)
                folder = os.path.join(unpacked, name[:-len(".zip")])
                workdir = os.path.join(self.dir, "run-%d" % bits)
                os.makedirs(workdir)
                report = packaging.report_of(os.path.join(folder, "bin", "vantrel-query.exe"), cwd=workdir)
                self.assertIn("vantrel-query.exe", packaging.process_names(report))
                self.assertTrue(os.path.isfile(os.path.join(workdir, packaging.vantrel_wine.LOG_NAME)))
                # The package is relocatable: a host builds against it where it was unpacked.
                build = packaging.build_example("cmake-host", folder, bits, os.path.join(self.dir, "host-%d" % bits, "build"))
                report = packaging.report_of(os.path.join(build, "vantrel-cmake-host.exe"), cwd=build)
                self.assertIn("vantrel-cmake-host.exe", packaging.process_names(report))

    def test_build_without_signing_variables_is_unsigned_and_says_so(self):
        self.assertIn("unsigned", self.result.stdout)
        unpacked = os.path.join(self.dir, "unsigned")
        packaging.unzip(self.archive(ARCHIVES[1]), unpacked)
        dll = os.path.join(unpacked, ARCHIVES[1][:-len(".zip")], "bin", "Vantrel.dll")
        self.assertEqual(pe_version.certificate_table_size(dll), 0)
        self.assertNotEqual(packaging.run(["osslsigncode", "verify", "-in", dll]).returncode, 0)


if __name__ == "__main__":
    unittest.main()
