#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

"""Installs the build into a staging folder (DESTDIR) and checks what a desktop finds there.

usage: check_install_tree.py BUILD_DIR SOURCE_DIR APP_ID
"""
import configparser
import os
import stat
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

build_dir, source_dir, app_id = sys.argv[1:4]
PREFIX = "/usr/local"
failures = []


def check(ok, message):
    print(("ok      " if ok else "FAILED  ") + message)
    if not ok:
        failures.append(message)
    return ok


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, **kw)


with tempfile.TemporaryDirectory(prefix="trocelo-destdir-") as destdir:
    result = run(["cmake", "--install", build_dir, "--prefix", PREFIX],
                 env=dict(os.environ, DESTDIR=destdir))
    if not check(result.returncode == 0, "cmake --install into DESTDIR"):
        print(result.stdout, result.stderr)
        sys.exit(1)
    root = destdir + PREFIX

    desktop = "share/applications/trocelo.desktop"
    icon = "share/icons/hicolor/32x32/apps/trocelo.png"
    metainfo = f"share/metainfo/{app_id}.metainfo.xml"
    manual = "share/man/man6/trocelo.6.gz"
    docs = {"share/doc/trocelo/copyright", "share/doc/trocelo/changelog.gz"}
    expected = {"games/trocelo", desktop, icon, metainfo, manual} | docs
    found = set()
    for folder, _, files in os.walk(destdir):
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    check(found == expected, f"installed files are exactly {sorted(expected)} (got {sorted(found)})")

    program = os.path.join(root, "games/trocelo")
    mode = os.stat(program).st_mode if os.path.exists(program) else 0
    check(bool(mode & stat.S_IXOTH) and bool(mode & stat.S_IROTH), "games/trocelo can be run by anyone")
    dynamic = run(["readelf", "-d", program]).stdout
    check("RPATH" not in dynamic and "RUNPATH" not in dynamic,
          "games/trocelo finds its libraries in the system folders (no RPATH)")

    # The manual page, as man shows it: no complaint from groff, and its sections there.
    result = run(["man", "--warnings", "-l", os.path.join(root, manual)],
                 env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
    page = result.stdout
    check(result.returncode == 0 and not result.stderr.strip(),
          "man renders trocelo(6) without a warning " + result.stderr.strip())
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS"):
        check(f"\n{heading}\n" in page, f"the manual page has its {heading} section")
    check("TROCELO(6)" in page and "Jo\u00e3o" in page and "@" not in page,
          "the manual page is of section 6, shows its Portuguese names and has no unset field")

    # The menu entry.
    path = os.path.join(root, desktop)
    result = run(["desktop-file-validate", path])
    check(result.returncode == 0 and not result.stdout.strip(),
          "desktop-file-validate accepts the entry " + (result.stdout + result.stderr).strip())
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    group = entry["Desktop Entry"] if entry.has_section("Desktop Entry") else {}
    check(group.get("Name") == "Trocelo em vandrim", "Name is the program's title")
    check(group.get("Exec") == "trocelo", "Exec starts trocelo from the PATH")
    check(group.get("Icon") == "trocelo", "Icon is the themed name trocelo")
    check("Game" in group.get("Categories", "").split(";"), "Categories name Game")
    comment = group.get("Comment", "")
    check(bool(comment) and comment != group.get("Name"), "Comment says more than the name")

    # The icon: 32x32, the same pixels as the program's own icon.
    path = os.path.join(root, icon)
    size = run(["identify", "-format", "%m %wx%h", path]).stdout
    check(size == "PNG 32x32", f"the menu icon is a 32x32 PNG ({size})")
    with open(path, "rb") as installed, open(os.path.join(source_dir, "resources/trocelo.png"), "rb") as own:
        check(installed.read() == own.read(),
              "the menu icon is resources/trocelo.png, the file the program stores as its icon MAINICON")

    # The AppStream description, on its own and together with the entry and icon.
    path = os.path.join(root, metainfo)
    result = run(["appstreamcli", "validate", "--no-net", "--explain", path])
    check(result.returncode == 0, "appstreamcli validate accepts the metainfo\n" + result.stdout)
    result = run(["appstreamcli", "validate-tree", "--no-net", "--explain", root])
    check(result.returncode == 0, "appstreamcli validate-tree accepts the installed tree\n" + result.stdout)
    component = ET.parse(path).getroot()
    check(component.findtext("id") == app_id, f"component id is {app_id}")
    check(component.findtext("launchable") == "trocelo.desktop", "the component launches trocelo.desktop")
    images = [image.text.strip() for image in component.iter("image")]
    check(len(images) >= 2, f"the metainfo shows screenshots ({len(images)})")
    for image in images:
        name = image.rsplit("/", 1)[-1]
        check(os.path.isfile(os.path.join(source_dir, "docs", name)),
              f"screenshot {name} is one of the pictures in docs/")

print(f"{len(failures)} failed" if failures else "all checks passed")
sys.exit(1 if failures else 0)
