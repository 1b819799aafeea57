#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

"""Builds the Debian source and binary packages from debian/ (tools/build-debian-package, as make
package does, without the tests of the build), checks them with dpkg-deb and lintian, installs the
binary package on a fresh minimal machine of this release (an mmdebstrap chroot, thrown away
afterwards), starts the installed program there on this desktop, closes its window through the
window manager and expects exit code 0; runs the package's own test (debian/tests) on that machine
with autopkgtest. Nothing is installed on this machine.

usage: with-desktop -- check_package.py SOURCE_DIR VERSION APP_ID QT_PLUGIN_DIR
Makes the chroot as root, or through sudo without a password; when neither works, it stops after
the checks of the package files and exits 77 (skipped) if they passed.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import XSession, end, poll  # noqa: E402
from checks import check, failures, finish, run  # noqa: E402

source_dir, version, app_id, qt_plugins = sys.argv[1:5]
SKIPPED = 77
# The splash's busy wait runs before the story window maps; allow for a slow machine.
WINDOW_BOUND = 180
EXIT_BOUND = 30


def as_root():
    if os.geteuid() == 0:
        return []
    if run(["sudo", "-n", "true"]).returncode == 0:
        return ["sudo", "-n"]
    return None


def installed_version(package):
    result = run(["dpkg-query", "-W", "-f=${Status} ${Version}", package])
    if result.returncode != 0 or not result.stdout.startswith("install ok installed"):
        return None
    return result.stdout.split()[-1]


def depends_names(field):
    """Package names of a Depends field ("a (>= 1), b | c" -> {"a": "(>= 1)", "b": "", "c": ""})."""
    names = {}
    for clause in field.split(","):
        for alternative in clause.split("|"):
            m = re.match(r"\s*([a-z0-9][a-z0-9+.-]+)(?::\S+)?\s*(\(.*\))?\s*$", alternative)
            if m:
                names[m.group(1)] = m.group(2) or ""
    return names


def owner(path):
    result = run(["dpkg-query", "-S", os.path.realpath(path)])
    if result.returncode != 0:
        result = run(["dpkg-query", "-S", path])
    return result.stdout.split(":")[0] if result.returncode == 0 else None


arch = run(["dpkg", "--print-architecture"]).stdout.strip()
# What this machine has installed, to compare at the end: the test installs nothing here.
host_before = run(["dpkg-query", "-W", "-f=${Package} ${Version} ${Status}\n"]).stdout
work = tempfile.mkdtemp(prefix="trocelo-package-")
os.chmod(work, 0o755)  # apt's sandbox user reads the package from here

# --- build ----------------------------------------------------------------------------------------
# The ctest run has run the tests already: the package's build leaves them out (nocheck).
build_env = dict(os.environ, DEB_BUILD_OPTIONS="nocheck")
result = run([os.path.join(source_dir, "tools/build-debian-package"), source_dir, work, "-Pnocheck"], env=build_env)
if not check(result.returncode == 0, "dpkg-buildpackage builds the source and binary packages from debian/"):
    print(result.stdout[-5000:], result.stderr[-5000:])
    sys.exit(1)
deb = os.path.join(work, f"trocelo_{version}_{arch}.deb")
changes = os.path.join(work, f"trocelo_{version}_{arch}.changes")
built = sorted(name for name in os.listdir(work) if os.path.isfile(os.path.join(work, name)))
wanted = sorted([f"trocelo_{version}.dsc", f"trocelo_{version}.tar.xz", f"trocelo_{version}_{arch}.deb",
                 f"trocelo-dbgsym_{version}_{arch}.deb", f"trocelo_{version}_{arch}.buildinfo",
                 f"trocelo_{version}_{arch}.changes"])
if not check(built == wanted, f"the build gives the source package, the binary package and its debug symbols {built}"):
    sys.exit(1)

# --- what dpkg-deb says of it ---------------------------------------------------------------------
fields = {}
for name in ("Package", "Version", "Architecture", "Depends", "Maintainer", "Section", "Description"):
    fields[name] = run(["dpkg-deb", "-f", deb, name]).stdout.strip()
check(fields["Package"] == "trocelo", f"Package: {fields['Package']}")
check(fields["Version"] == version and re.fullmatch(r"[0-9][A-Za-z0-9.+~-]*", version) is not None,
      f"Version: {fields['Version']} (the project's, a valid Debian version)")
check(fields["Architecture"] == arch, f"Architecture: {fields['Architecture']} (this machine's)")
check(fields["Section"] == "games", f"Section: {fields['Section']}")
check(re.fullmatch(r".+ <[^@ ]+@[^@ ]+>", fields["Maintainer"]) is not None,
      f"Maintainer is a name and an address: {fields['Maintainer']}")

depends = depends_names(fields["Depends"])
print("Depends:", fields["Depends"])
unpacked = os.path.join(work, "unpacked")
run(["dpkg-deb", "-x", deb, unpacked])
# Found by dpkg-shlibdeps: it writes a lowest version next to each library package. Which package
# holds a library is the release's business (Debian 13 renamed some for the 64-bit time move), so
# dpkg is asked, for the libraries the packaged program is linked to, as the loader finds them.
linked = dict(re.findall(r"^\s*(\S+) => (/\S+)", run(["ldd", os.path.join(unpacked, "usr/games/trocelo")]).stdout, re.M))
for library in ("libQt6Widgets.so.6", "libQt6Gui.so.6", "libQt6Core.so.6", "libstdc++.so.6", "libc.so.6"):
    package = owner(linked[library]) if library in linked else None
    check(package is not None and depends.get(package, "").startswith("(>="),
          f"depends on {package}, which holds {library}, with a version found by shlibdeps")
# Loaded at run time, listed by us: the faces of the substitution table and the X11 plugin.
for font in ("fonts-cantarell", "fonts-quicksand", "fonts-leckerli-one"):
    check(font in depends, f"depends on {font}")
plugin_package = owner(os.path.join(qt_plugins, "platforms/libqxcb.so"))
check(plugin_package in depends, f"depends on {plugin_package}, which holds Qt's X11 platform plugin")
for name in depends:
    check(run(["apt-cache", "show", name]).returncode == 0, f"dependency {name} is a Debian package")

listing = run(["dpkg-deb", "-c", deb]).stdout
files = {}
for line in listing.splitlines():
    parts = line.split(None, 5)
    if len(parts) == 6 and not parts[0].startswith("d"):
        files[parts[5]] = (parts[0], parts[1])
expected = {
    "./usr/games/trocelo": "-rwxr-xr-x",
    "./usr/share/man/man6/trocelo.6.gz": "-rw-r--r--",
    "./usr/share/doc/trocelo/copyright": "-rw-r--r--",
    "./usr/share/doc/trocelo/changelog.gz": "-rw-r--r--",
    f"./usr/share/applications/{app_id}.desktop": "-rw-r--r--",
    "./usr/share/icons/hicolor/scalable/apps/trocelo.svg": "-rw-r--r--",
    f"./usr/share/metainfo/{app_id}.metainfo.xml": "-rw-r--r--",
}
for size in (16, 22, 24, 32, 48, 64, 128, 256):
    expected[f"./usr/share/icons/hicolor/{size}x{size}/apps/trocelo.png"] = "-rw-r--r--"
check(set(files) == set(expected), f"the package holds exactly {sorted(expected)}; got {sorted(files)}")
for path, mode in expected.items():
    if path in files:
        check(files[path] == (mode, "root/root"), f"{path} is {mode} root/root ({' '.join(files[path])})")
sections = run(["readelf", "-S", "-W", os.path.join(unpacked, "usr/games/trocelo")]).stdout
check(".text" in sections and ".symtab" not in sections and ".debug_info" not in sections,
      "the packaged program is stripped (no symbol table, no debug information)")
# The copyright file and the changelog are debian/'s, installed once.
with open(os.path.join(unpacked, "usr/share/doc/trocelo/copyright"), "rb") as packaged, \
        open(os.path.join(source_dir, "debian/copyright"), "rb") as own:
    check(packaged.read() == own.read(), "the packaged copyright file is debian/copyright")

# --- what Debian's package checker says of them ---------------------------------------------------
# The source and binary packages, every tag shown: any error or warning fails, and so does a
# hardening tag (a flag of dpkg-buildflags that did not reach the program), whatever its level.
# An override, should one be needed, goes into the package with its reason. Lintian's complaint
# about running as root goes to standard error and is no finding.
result = run(["lintian", "-I", "--pedantic", "--fail-on", "error,warning", changes])
tags = [line for line in result.stdout.splitlines() if re.match(r"[EWIPXCON]: ", line)]
findings = [line for line in tags if re.match(r"[EW]: ", line) or re.search(r": hardening-", line)]
check(result.returncode == 0 and not findings,
      f"lintian -I --pedantic on the source and binary packages: no error, warning or hardening tag "
      f"(exit {result.returncode})" + "".join("\n        " + line for line in findings))
for line in tags:
    print("        lintian:", line)

# --- install, run, close, in a machine of its own ------------------------------------------------
# The package goes onto a fresh minimal machine of this release (an mmdebstrap chroot: apt and
# what it needs, nothing else), never onto this one: apt installs it there from the .deb with the
# dependencies it names, from the archive, so a dependency it lacks shows. The installed program
# is then started on this desktop and closed through the window manager, and the package's own
# test runs in that chroot with autopkgtest's chroot server, as Debian's CI runs it on a testbed.
root = as_root()
if root is None:
    print("skipped: making a chroot needs root or password-less sudo")
    run(["rm", "-rf", work])
    sys.exit(1 if failures else SKIPPED)
release = run(["sh", "-c", ". /etc/os-release && echo $VERSION_CODENAME"]).stdout.strip()
machine = os.path.join(work, "machine")
result = run(root + ["mmdebstrap", "--quiet", "--variant=apt", "--include=apt-utils", "--skip=cleanup/apt/lists",
                     release, machine])
if not check(result.returncode == 0, f"mmdebstrap makes a minimal {release} machine"):
    print(result.stdout[-3000:], result.stderr[-3000:])
    run(root + ["rm", "-rf", work])
    sys.exit(1)


def in_machine(argv, env=None):
    """Runs argv in the chroot, with /proc, /dev and /sys mounted in a mount namespace of its own.
    The chroot's folder is first made a private mount of its own, so that nothing mounted under it
    reaches any other namespace, whether or not this machine's / is a mount point (it is not in a
    chroot, where make test-on runs this)."""
    script = ('mount --bind "$0" "$0" && mount --make-rprivate "$0" '
              '&& mount -t proc proc "$0/proc" && mount --rbind /dev "$0/dev" && mount --rbind /sys "$0/sys" '
              '&& exec chroot "$0" "$@"')
    return root + ["unshare", "--mount", "--propagation", "unchanged", "sh", "-c", script, machine] \
        + (["env", "-i"] + [f"{k}={v}" for k, v in env.items()] if env else []) + argv


try:
    shutil.copy(deb, os.path.join(machine, "tmp"))
    result = run(in_machine(["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install", "-y",
                             "--no-install-recommends", "/tmp/" + os.path.basename(deb)]))
    if not check(result.returncode == 0, "apt-get install ./" + os.path.basename(deb) + " on a fresh machine"):
        print(result.stdout[-3000:], result.stderr[-3000:])
        sys.exit(1)
    status = run(["dpkg-query", f"--admindir={machine}/var/lib/dpkg", "-W", "-f=${Status} ${Version}", "trocelo"])
    check(status.stdout == f"install ok installed {version}", f"dpkg there knows trocelo {version} as installed")
    check(os.access(os.path.join(machine, "usr/games/trocelo"), os.X_OK), "/usr/games/trocelo is there")

    with XSession() as x:
        # The chroot reaches this desktop's X server through its abstract socket.
        env = {"PATH": "/usr/bin:/bin", "HOME": "/root", "DISPLAY": x.env["DISPLAY"], "XDG_RUNTIME_DIR": "/tmp"}
        program = subprocess.Popen(in_machine(["/usr/games/trocelo"], env),
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            def story_window():
                return "ended" if program.poll() is not None else x.visible_window("FormTrocelo")

            window = poll(story_window, WINDOW_BOUND, interval=0.25, what="the story window to map")
            if check(window != "ended", "the installed program shows its story window"):
                # Close it as a person would: Alt+F4 as real input to the active window, which
                # openbox turns into a close request (the program itself does not handle Alt+F4).
                x.run(["xdotool", "windowactivate", "--sync", window])
                x.run(["xdotool", "key", "--clearmodifiers", "alt+F4"])
                code = poll(lambda: program.poll() is not None, EXIT_BOUND, what="the program to end") \
                    and program.returncode
                check(code == 0, f"it ends with exit code 0 once its window is closed (got {code})")
            else:
                print(program.communicate()[0])
        finally:
            end(program)

    # The package's own test, as Debian's CI runs it, on that machine.
    tree = os.path.join(work, f"trocelo-{version}")
    result = run(root + ["autopkgtest", "--no-built-binaries", deb, tree + "/", "--", "chroot", machine], cwd=work)
    check(result.returncode == 0 and re.search(r"^starts-and-closes\s+PASS", result.stdout, re.M) is not None,
          f"autopkgtest runs debian/tests against the package: starts-and-closes passes (exit {result.returncode})")
    if result.returncode != 0:
        print(result.stdout[-4000:], result.stderr[-4000:])
finally:
    run(root + ["rm", "-rf", work])
    check(run(["dpkg-query", "-W", "-f=${Package} ${Version} ${Status}\n"]).stdout == host_before,
          "this machine's packages are as they were (dpkg-query -W)")

finish()
