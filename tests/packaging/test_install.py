"""`cmake --install` of this build: the layout, the shipped (XP-loadable)
files, their versions, and host projects of their own that find the package
with CMake or pkg-config, built with each mingw toolchain and run under Wine."""
import filecmp
import os
import re
import shlex
import shutil
import tempfile
import unittest

import packaging
import pe_version

VERSION = packaging.project_version()
BITS = packaging.BITS
OTHER_BITS = 96 - BITS
DIST = os.path.join(packaging.BUILD, "dist")


class InstalledPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="vantrel-install-")
        cls.prefix = os.path.join(cls.dir, "Vantrel %d" % BITS)  # a space: the paths are quoted
        packaging.install(packaging.BUILD, cls.prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.prefix, name)

    def test_layout_holds_the_shipped_files_and_their_notices(self):
        self.assertEqual(packaging.files_under(self.prefix), packaging.LAYOUT)
        # The XP-loadable files of the win32 thread model sub-build, which the import check reads.
        for installed, shipped in (("bin/Vantrel.dll", "Vantrel.dll"), ("bin/vantrel-query.exe", "vantrel-query.exe"),
                                   ("lib/Vantrel.lib", "Vantrel.lib"), ("lib/libVantrel.dll.a", "Vantrel.lib"),
                                   ("lib/Vantrel.def", "Vantrel.def"), ("include/vantrel.h", "vantrel.h"),
                                   ("share/vantrel/vantrel-report.html", "vantrel-report.html"),
                                   ("share/doc/vantrel/THIRD-PARTY-NOTICES.txt", "THIRD-PARTY-NOTICES.txt")):
            self.assertTrue(filecmp.cmp(self.path(installed), os.path.join(DIST, shipped), shallow=False), installed)
        with open(self.path("share/doc/vantrel/THIRD-PARTY-NOTICES.txt")) as f:
            notices = f.read()
        with open(packaging.CJSON_LICENSE) as f:
            self.assertIn(f.read(), notices)
        self.assertIn("cJSON 1.7.15", notices)
        self.assertIn("mingw-w64", notices)

    def test_every_version_is_the_projects(self):
        for name, file_type in (("bin/Vantrel.dll", 2), ("bin/vantrel-query.exe", 1)):
            info = pe_version.read(self.path(name))
            four = tuple(int(n) for n in (VERSION + ".0").split("."))
            self.assertEqual(info.file_version, four, name)
            self.assertEqual(info.product_version, four, name)
            self.assertEqual(info.file_type, file_type, name)
            self.assertEqual(info.strings["FileVersion"], VERSION + ".0", name)
            self.assertEqual(info.strings["ProductVersion"], VERSION, name)
            self.assertEqual(info.strings["OriginalFilename"], os.path.basename(name), name)
        with open(self.path("lib/cmake/Vantrel/VantrelConfigVersion.cmake")) as f:
            self.assertIn('set(PACKAGE_VERSION "%s")' % VERSION, f.read())
        with open(self.path("lib/pkgconfig/vantrel.pc")) as f:
            self.assertIn("\nVersion: %s\n" % VERSION, f.read())

    def test_linking_again_elsewhere_gives_the_same_bytes(self):
        # Reproducible archives need files that take nothing from the link's time or output path.
        for target, name in (("Vantrel", "bin/Vantrel.dll"), ("vantrel-query", "bin/vantrel-query.exe")):
            with self.subTest(target):
                again = os.path.join(self.dir, "relinked", "at another path", os.path.basename(name))
                packaging.relink_shipped_file(packaging.BUILD, target, again)
                self.assertEqual(pe_version.link_time(again), 0, name)
                self.assertTrue(filecmp.cmp(again, self.path(name), shallow=False), name)

    def consumer_dir(self, name):
        folder = os.path.join(self.dir, name)
        os.makedirs(folder)
        return os.path.join(folder, "build")

    def test_cmake_hosts_link_or_load_the_dll_and_report(self):
        # Built as examples/README.md says, with the conventional toolchain
        # file, and run where only Windows' own DLLs are: the compiler's
        # runtime is in the programs.
        self.assertEqual(packaging.toolchain_dlls_in_prefix(), [])
        for example, program, links_dll in (("cmake-host", "vantrel-cmake-host.exe", True),
                                            ("loadlibrary-host", "vantrel-loadlibrary-host.exe", False)):
            with self.subTest(example=example):
                build = packaging.build_example(example, self.prefix, BITS, self.consumer_dir(example))
                exe = os.path.join(build, program)
                imports = packaging.dll_imports(exe, BITS)
                self.assertEqual("vantrel.dll" in imports, links_dll)
                self.assertEqual([d for d in imports if packaging.TOOLCHAIN_DLL.match(d)], [])
                self.assertEqual([f for f in os.listdir(build) if packaging.TOOLCHAIN_DLL.match(f)], [])
                self.assertTrue(filecmp.cmp(os.path.join(build, "Vantrel.dll"), self.path("bin/Vantrel.dll"),
                                            shallow=False))
                report = packaging.report_of(exe, cwd=build)
                self.assertIn(program, packaging.process_names(report))

    def test_pkg_config_host_compiles_links_and_reports(self):
        packaging.require_tools("pkg-config")
        env = dict(os.environ, PKG_CONFIG_LIBDIR=self.path("lib/pkgconfig"), PKG_CONFIG_PATH="")
        self.assertEqual(packaging.checked(["pkg-config", "--modversion", "vantrel"], env=env).stdout.strip(), VERSION)
        # pkg-config escapes a space in a path for the shell, as Makefiles take it.
        flags = shlex.split(packaging.checked(["pkg-config", "--cflags", "--libs", "vantrel"], env=env).stdout)
        # Relative to the .pc file's own folder: the package may lie anywhere.
        self.assertIn("-lVantrel", flags)
        self.assertTrue(any(f.startswith("-I") and os.path.samefile(f[2:], self.path("include")) for f in flags), flags)
        build = os.path.dirname(self.consumer_dir("pkg-config-host"))
        exe = os.path.join(build, "pkg-config-host.exe")
        packaging.checked([packaging.TRIPLES[BITS] + "-g++", "-std=c++17", "-static", "-o", exe,
                           os.path.join(packaging.EXAMPLES, "cmake-host", "main.cpp")] + flags)
        self.assertIn("vantrel.dll", packaging.dll_imports(exe, BITS))
        shutil.copy(self.path("bin/Vantrel.dll"), build)
        self.assertIn("pkg-config-host.exe", packaging.process_names(packaging.report_of(exe, cwd=build)))

    def test_consumer_gets_the_package_only_for_a_version_of_its_major(self):
        project = os.path.dirname(self.consumer_dir("version-probe"))
        with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.21)\nproject(VersionProbe LANGUAGES CXX)\n"
                    "find_package(Vantrel ${WANTED} CONFIG REQUIRED)\n")
        major, minor = (int(n) for n in VERSION.split(".")[:2])
        for wanted, found in (("%d.0" % major, True), (VERSION, True), ("%d.%d" % (major, minor + 1), False),
                              ("%d.0" % (major + 1), False), ("%d.9" % (major - 1), False)):
            with self.subTest(wanted=wanted):
                build = os.path.join(project, "build-" + wanted)
                result = packaging.run(["cmake", "-S", project, "-B", build, "-DWANTED=" + wanted,
                                        "-DCMAKE_TOOLCHAIN_FILE=" + packaging.consumer_toolchain(project, BITS),
                                        packaging.package_dir_option(self.prefix)])
                self.assertEqual(result.returncode == 0, found, result.stderr)
                if not found:
                    self.assertIn('compatible with requested version "%s"' % wanted, re.sub(r"\s+", " ", result.stderr))

    def test_prefix_path_finds_the_package_where_the_toolchain_lets_it(self):
        # The other way the README gives: the archive's folder in
        # CMAKE_PREFIX_PATH, with a toolchain file that does not keep
        # find_package under the compilers' root path.
        project = os.path.dirname(self.consumer_dir("prefix-path"))
        with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.21)\nproject(PrefixPath LANGUAGES CXX)\n"
                    "find_package(Vantrel 1.0 CONFIG REQUIRED)\nmessage(STATUS \"Vantrel in ${Vantrel_DIR}\")\n")
        result = packaging.run(["cmake", "-S", project, "-B", os.path.join(project, "build"),
                                "-DCMAKE_TOOLCHAIN_FILE=" + packaging.consumer_toolchain(project, BITS, root_only=False),
                                "-DCMAKE_PREFIX_PATH=" + self.prefix])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("-- Vantrel in %s/lib/cmake/Vantrel\n" % self.prefix, result.stdout)

    def test_consumer_of_the_other_bitness_is_refused_at_configure_time(self):
        result = packaging.configure_example("cmake-host", self.prefix, OTHER_BITS, self.consumer_dir("other-bitness"))
        self.assertNotEqual(result.returncode, 0)
        message = re.sub(r"\s+", " ", result.stderr)
        self.assertIn('Could not find a configuration file for package "Vantrel" that is compatible', message)
        self.assertIn("VantrelConfig.cmake, version: %s (%dbit)" % (VERSION, BITS), message)


if __name__ == "__main__":
    unittest.main()
