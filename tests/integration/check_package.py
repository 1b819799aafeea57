#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

"""Builds the Debian package, checks it with dpkg-deb and lintian, installs it on this machine with apt-get,
starts the installed program under Xvfb, closes its window through the window manager and
expects exit code 0; then puts the machine back as it was (removes the package unless it was
installed before).

usage: with-desktop -- check_package.py BUILD_DIR VERSION APP_ID QT_PLUGIN_DIR
Runs apt-get as root, or through sudo without a password; when neither works, it stops after the
checks of the package file and exits 77 (skipped) if they passed.
"""
import fcntl
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import XSession, end, poll  # noqa: E402
from checks import check, failures, run  # noqa: E402

build_dir, version, app_id, qt_plugins = sys.argv[1:5]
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
work = tempfile.mkdtemp(prefix="trocelo-package-")
os.chmod(work, 0o755)  # apt's sandbox user reads the package from here

# --- build ----------------------------------------------------------------------------------------
result = run(["cpack", "-G", "DEB", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", work])
if not check(result.returncode == 0, "cpack builds the Debian package"):
    print(result.stdout, result.stderr)
    sys.exit(1)
deb = os.path.join(work, f"trocelo_{version}_{arch}.deb")
if not check(os.path.isfile(deb), f"the package is named trocelo_<version>_<arch>.deb: {os.path.basename(deb)}"):
    print(os.listdir(work))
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
# Found by dpkg-shlibdeps: it writes a lowest version next to each library package.
for library in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libstdc++6", "libc6"):
    check(depends.get(library, "").startswith("(>="), f"depends on {library} with a version found by shlibdeps")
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
    "./usr/share/applications/trocelo.desktop": "-rw-r--r--",
    "./usr/share/icons/hicolor/32x32/apps/trocelo.png": "-rw-r--r--",
    f"./usr/share/metainfo/{app_id}.metainfo.xml": "-rw-r--r--",
}
check(set(files) == set(expected), f"the package holds exactly {sorted(expected)}; got {sorted(files)}")
for path, mode in expected.items():
    if path in files:
        check(files[path] == (mode, "root/root"), f"{path} is {mode} root/root ({' '.join(files[path])})")
unpacked = os.path.join(work, "unpacked")
run(["dpkg-deb", "-x", deb, unpacked])
sections = run(["readelf", "-S", "-W", os.path.join(unpacked, "usr/games/trocelo")]).stdout
check(".text" in sections and ".symtab" not in sections and ".debug_info" not in sections,
      "the packaged program is stripped (no symbol table, no debug information)")

# --- what Debian's package checker says of it -----------------------------------------------------
# Every error and warning fails; an override, should one be needed, goes into the package with its
# reason. Lintian's complaint about running as root goes to standard error and is no finding.
result = run(["lintian", "--fail-on", "error,warning", deb])
findings = [line for line in result.stdout.splitlines() if re.match(r"[EW]: ", line)]
check(result.returncode == 0 and not findings,
      f"lintian reports no error and no warning (exit {result.returncode})" +
      "".join("\n        " + line for line in findings))

# --- install, run, close, remove ------------------------------------------------------------------
root = as_root()
if root is None:
    print("skipped: installing a package needs root or password-less sudo")
    run(["rm", "-rf", work])
    sys.exit(1 if failures else SKIPPED)
# One package test at a time on this machine: two build folders would install and remove the same
# package under each other.
lock = open(os.path.join(tempfile.gettempdir(), "trocelo-package-test.lock"), "w")
fcntl.flock(lock, fcntl.LOCK_EX)
before = installed_version("trocelo")
apt = root + ["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "-o", "DPkg::Lock::Timeout=300", "-y"]
try:
    result = run(apt + ["install", "--no-install-recommends", "./" + os.path.basename(deb)], cwd=work)
    if not check(result.returncode == 0, "apt-get install ./" + os.path.basename(deb)):
        print(result.stdout[-3000:], result.stderr[-3000:])
        sys.exit(1)
    check(installed_version("trocelo") == version, f"dpkg knows trocelo {version} as installed")
    check(os.access("/usr/games/trocelo", os.X_OK), "/usr/games/trocelo is there")

    with XSession() as x:
        program = subprocess.Popen(["/usr/games/trocelo"], env=x.env,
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
finally:
    if before is None:
        result = run(apt + ["remove", "trocelo"])
        check(result.returncode == 0 and installed_version("trocelo") is None,
              "apt-get remove takes the package away again")
        check(not os.path.exists("/usr/games/trocelo"), "/usr/games/trocelo is gone")
    else:
        print(f"note: trocelo {before} was installed before this test; it stays installed ({version})")
    run(["rm", "-rf", work])

print(f"{len(failures)} failed" if failures else "all checks passed")
sys.exit(1 if failures else 0)
