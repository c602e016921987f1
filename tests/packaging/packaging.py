"""What the packaging tests share: the project's version, an install of a
build tree, a consumer's mingw toolchain, the example hosts configured, built
and run under Wine, and the release script."""
import os
import re
import shlex
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "support"))

import report_schema  # noqa: E402
import vantrel_wine  # noqa: E402

ROOT = vantrel_wine.ROOT
BUILD = vantrel_wine.BUILD
BITS = vantrel_wine.BITS
EXAMPLES = os.path.join(ROOT, "examples")
PACKAGE_SCRIPT = os.path.join(ROOT, "scripts", "package.sh")
TRIPLES = {32: "i686-w64-mingw32", 64: "x86_64-w64-mingw32"}
ARCHES = {32: "win32", 64: "win64"}
CJSON_LICENSE = os.path.join(ROOT, ".deps", "cjson", "LICENSE")

# Every file of an installed package (and of each archive's folder).
LAYOUT = sorted([
    "bin/Vantrel.dll", "bin/vantrel-query.exe",
    "include/vantrel.h",
    "lib/Vantrel.def", "lib/Vantrel.lib", "lib/libVantrel.dll.a",
    "lib/cmake/Vantrel/VantrelConfig.cmake", "lib/cmake/Vantrel/VantrelConfigVersion.cmake",
    "lib/cmake/Vantrel/VantrelTargets.cmake", "lib/cmake/Vantrel/VantrelTargets-release.cmake",
    "lib/pkgconfig/vantrel.pc",
    "share/doc/vantrel/README.md", "share/doc/vantrel/THIRD-PARTY-NOTICES.txt",
    "share/vantrel/vantrel-report.html",
])


def project_version():
    """The version project() in CMakeLists.txt declares: the one place it is written."""
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        match = re.search(r"^project\(Vantrel VERSION (\d+)\.(\d+)\.(\d+)\b", f.read(), re.M)
    if not match:
        raise AssertionError("CMakeLists.txt declares no project(Vantrel VERSION x.y.z)")
    return ".".join(match.groups())


def run(args, timeout=300, **kwargs):
    """Runs a Linux command; returns CompletedProcess with text output, whatever its exit status."""
    return subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=timeout, **kwargs)


def checked(args, timeout=300, **kwargs):
    result = run(args, timeout=timeout, **kwargs)
    if result.returncode != 0:
        raise AssertionError("%s exited %d:\n%s%s" % (" ".join(args), result.returncode, result.stdout, result.stderr))
    return result


def install(build, prefix):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    checked(["cmake", "--install", build, "--prefix", prefix], env=env)


def files_under(folder):
    found = []
    for parent, _, names in os.walk(folder):
        found += [os.path.relpath(os.path.join(parent, n), folder).replace(os.sep, "/") for n in names]
    return sorted(found)


def consumer_toolchain(folder, bits, root_only=True):
    """A host developer's own toolchain file for Debian's mingw-w64 of `bits`,
    nothing of this tree: the conventional one (examples/README.md shows it),
    whose find_package looks only under the compilers' root path, or with
    root_only False one that sets the compilers alone."""
    triple = TRIPLES[bits]
    path = os.path.join(folder, "mingw-%d%s.cmake" % (bits, "" if root_only else "-anywhere"))
    with open(path, "w") as f:
        f.write("set(CMAKE_SYSTEM_NAME Windows)\n"
                "set(CMAKE_C_COMPILER %s-gcc)\nset(CMAKE_CXX_COMPILER %s-g++)\nset(CMAKE_RC_COMPILER %s-windres)\n"
                % (triple, triple, triple))
        if root_only:
            f.write("set(CMAKE_FIND_ROOT_PATH /usr/%s)\n"
                    "set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)\n"
                    "set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)\n"
                    "set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)\n"
                    "set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)\n" % triple)
    return path


def package_dir_option(prefix):
    """The documented way to point a host's CMake at the package: its own
    folder, which works whatever the toolchain file lets find_package search."""
    return "-DVantrel_DIR=" + os.path.join(prefix, "lib", "cmake", "Vantrel")


def configure_example(example, prefix, bits, build_dir):
    """Configures examples/<example> against the package at prefix in
    build_dir, as examples/README.md says (the conventional toolchain file
    beside build_dir); returns the result."""
    os.makedirs(os.path.dirname(build_dir), exist_ok=True)
    return run(["cmake", "-S", os.path.join(EXAMPLES, example), "-B", build_dir,
                "-DCMAKE_TOOLCHAIN_FILE=" + consumer_toolchain(os.path.dirname(build_dir), bits),
                package_dir_option(prefix)])


def build_example(example, prefix, bits, build_dir):
    """Configures and builds examples/<example> as documented; returns the folder of its program."""
    result = configure_example(example, prefix, bits, build_dir)
    if result.returncode != 0:
        raise AssertionError("configuring %s against %s failed:\n%s%s" % (example, prefix, result.stdout, result.stderr))
    checked(["cmake", "--build", build_dir])
    return build_dir


# The compiler's runtime DLLs, which no Windows machine has of its own.
TOOLCHAIN_DLL = re.compile(r"^(libgcc_s_.*|libstdc\+\+-.*|libwinpthread-.*)\.dll$", re.I)


def toolchain_dlls_in_prefix():
    """The compiler's runtime DLLs anywhere in the Wine prefix the tests run in."""
    found = []
    drive = os.path.join(os.environ.get("VANTREL_WINEPREFIX") or os.path.join(BUILD, "wineprefix"), "drive_c")
    for parent, _, names in os.walk(drive):
        found += [os.path.join(parent, n) for n in names if TOOLCHAIN_DLL.match(n)]
    return found


# The folder of the sources whose CMakeLists.txt declares each shipped target.
TARGET_FOLDERS = {"Vantrel": "", "vantrel-query": os.path.join("tools", "vantrel_query")}


def relink_shipped_file(build, target, output):
    """Runs the link step of a shipped file (the win32 thread model sub-build's
    target) again with its output, and its import library, at another path."""
    tree = os.path.join(build, "dist-win32-threads", TARGET_FOLDERS[target])
    with open(os.path.join(tree, "CMakeFiles", target + ".dir", "link.txt")) as f:
        links = [shlex.split(line) for line in f.read().splitlines() if " -o " in line]
    if len(links) != 1:
        raise AssertionError("%s: no single link command in its link.txt" % target)
    args = links[0]
    args[args.index("-o") + 1] = output
    args = ["-Wl,--out-implib," + output + ".a" if a.startswith("-Wl,--out-implib,") else a for a in args]
    os.makedirs(os.path.dirname(output), exist_ok=True)
    checked(args, cwd=tree)


def dll_imports(path, bits):
    dump = checked([TRIPLES[bits] + "-objdump", "-p", path]).stdout
    return [name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)]


def report_of(program, cwd):
    """Runs a host under Wine; returns its report (UTF-8 on standard output), validated."""
    result = vantrel_wine.wine([program], cwd=cwd)
    text = result.stdout.decode("utf-8")
    if not text.endswith("\n"):
        raise AssertionError("%s: the report does not end with a line end" % program)
    return report_schema.validate_text(text[:-1])


def process_names(report):
    return [p["name"].lower() for p in report["process"]["process"]["info"]]


def package(out, env=None, args=(), umask=None):
    """Runs scripts/package.sh on this checkout's built trees (the 32-bit one
    and its x64/); returns the result."""
    full_env = dict(os.environ)
    full_env["VANTREL_BUILD"] = os.environ.get("VANTREL_BUILD32") or BUILD
    for name in ("VANTREL_SIGN_CERT", "VANTREL_SIGN_KEY", "VANTREL_SIGN_PASS_FILE", "VANTREL_SIGN_TIMESTAMP"):
        full_env.pop(name, None)
    full_env.update(env or {})
    return run(["bash", PACKAGE_SCRIPT, "--no-build", "--out", out] + list(args), env=full_env,
               preexec_fn=(lambda: os.umask(umask)) if umask is not None else None)


def unzip(archive, folder):
    checked(["unzip", "-q", archive, "-d", folder])


def require_tools(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        raise AssertionError("missing %s: run scripts/setup.sh" % ", ".join(missing))
