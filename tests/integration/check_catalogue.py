#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

"""Installs the build into a staging folder (DESTDIR, prefix /usr) and composes the AppStream
catalogue of it with appstreamcli compose, as a distribution does for the catalogue GNOME Software
and Discover read; expects the program in the catalogue with its icons cached, and no error or
warning from compose.

usage: check_catalogue.py BUILD_DIR APP_ID
"""
import gzip
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, finish, run  # noqa: E402

build_dir, app_id = sys.argv[1:3]
PREFIX = "/usr"
ORIGIN = "trocelo-test"


def pixels(path):
    """The picture's size and RGBA bytes, read by ImageMagick."""
    size = run(["/usr/bin/identify", "-format", "%w %h", path]).stdout
    data = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgba:-"], capture_output=True).stdout
    return size, data


with tempfile.TemporaryDirectory(prefix="trocelo-catalogue-") as work:
    stage, result_root, hints = (os.path.join(work, name) for name in ("stage", "catalogue", "hints"))
    result = run(["cmake", "--install", build_dir, "--prefix", PREFIX], env=dict(os.environ, DESTDIR=stage))
    if not check(result.returncode == 0, "cmake --install into DESTDIR, prefix /usr"):
        print(result.stdout, result.stderr)
        sys.exit(1)

    result = run(["appstreamcli", "compose", f"--origin={ORIGIN}", f"--result-root={result_root}",
                  f"--hints-dir={hints}", "--print-report=full", f"--prefix={PREFIX}", stage],
                 env=dict(os.environ, NO_COLOR="1"))
    report = re.sub(r"\x1b\[[0-9;]*m", "", result.stdout + result.stderr)
    print(report)
    check(result.returncode == 0, f"appstreamcli compose succeeds (exit {result.returncode})")
    # The report lists each hint as "  E: tag", "  W: tag", "  I: tag" (info) or "  P: tag".
    hinted = re.findall(r"^\s+([EWIP]): (\S+)", report, re.M)
    bad = [f"{level}: {tag}" for level, tag in hinted if level in "EW"]
    check(not bad, f"compose reports no error and no warning {bad}")
    for level, tag in hinted:
        print(f"        compose hint {level}: {tag}")

    catalogue = os.path.join(result_root, "usr/share/swcatalog/xml", f"{ORIGIN}.xml.gz")
    if not check(os.path.isfile(catalogue), f"the catalogue is written ({os.path.relpath(catalogue, work)})"):
        sys.exit(1)
    with gzip.open(catalogue) as f:
        root = ET.parse(f).getroot()
    components = root.findall("component")
    check([c.findtext("id") for c in components] == [app_id], f"the catalogue lists {app_id} alone")
    if not components:
        sys.exit(1)
    component = components[0]
    check(component.findtext("name") == "Trocelo em vandrim", "by its name")
    check(component.findtext("launchable") == f"{app_id}.desktop", "launched by its desktop entry")

    # Software centres show the cached icons; they want 64x64 at least.
    cached = {int(icon.get("width")): icon.text for icon in component.findall("icon[@type='cached']")}
    check({64, 128} <= set(cached), f"the icon is cached at 64x64 and 128x128 (cached: {sorted(cached)})")
    icons_dir = os.path.join(result_root, "usr/share/swcatalog/icons", ORIGIN)
    theme = os.path.join(stage, PREFIX.lstrip("/"), "share/icons/hicolor")
    for size, name in sorted(cached.items()):
        path = os.path.join(icons_dir, f"{size}x{size}", name)
        if check(os.path.isfile(path), f"the cached {size}x{size} icon is there ({name})"):
            check(pixels(path) == pixels(os.path.join(theme, f"{size}x{size}/apps/trocelo.png")),
                  f"the cached {size}x{size} icon has the pixels of the installed {size}x{size} icon")

finish()
