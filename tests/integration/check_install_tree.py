#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

"""Installs the build into a staging folder (DESTDIR) and checks what a desktop finds there.

usage: check_install_tree.py BUILD_DIR SOURCE_DIR APP_ID HOMEPAGE
"""
import configparser
import os
import stat
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, finish, run  # noqa: E402

build_dir, source_dir, app_id, homepage = sys.argv[1:5]
PREFIX = "/usr/local"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
TRANSPARENT = (0, 0, 0, 0)
RIM = (0, 0, 0, 255)  # the badge's outline, black


def rgba(path, size=None):
    """The picture's pixels as rows of (r, g, b, a), read by ImageMagick; an SVG drawn by librsvg
    at `size`, as a desktop draws it."""
    if path.endswith(".svg"):
        drawn = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), path],
                               capture_output=True)
        if drawn.returncode != 0:
            return None
        argv, data = ["/usr/bin/convert", "png:-", "-depth", "8", "rgba:-"], drawn.stdout
    else:
        argv, data = ["/usr/bin/convert", path, "-depth", "8", "rgba:-"], None
    size_out = subprocess.run(["/usr/bin/identify", "-format", "%w %h", "png:-" if data else path],
                              input=data, capture_output=True)
    pixels = subprocess.run(argv, input=data, capture_output=True)
    if size_out.returncode != 0 or pixels.returncode != 0:
        return None
    width, height = map(int, size_out.stdout.split())
    raw = pixels.stdout
    quads = [tuple(raw[i:i + 4]) for i in range(0, len(raw), 4)]
    # Every fully transparent pixel is the same "nothing", whatever colour it carries.
    quads = [q if q[3] else TRANSPARENT for q in quads]
    return [quads[y * width:(y + 1) * width] for y in range(height)]


def enlarged(picture, size):
    """The picture at the largest whole multiple that fits a size x size square, centred."""
    factor = size // len(picture)
    offset = (size - len(picture) * factor) // 2
    out = [[TRANSPARENT] * size for _ in range(size)]
    for y in range(len(picture) * factor):
        for x in range(len(picture) * factor):
            out[offset + y][offset + x] = picture[y // factor][x // factor]
    return out


def outline_closed(picture, rim):
    """Whether every pixel of the badge that borders on the outside is of the rim's colour."""
    size = len(picture)
    edge = set()
    for y in range(size):
        for x in range(size):
            if not picture[y][x][3]:
                continue
            around = [(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
            if any(not (0 <= ax < size and 0 <= ay < size) or not picture[ay][ax][3] for ax, ay in around):
                edge.add(picture[y][x])
    return edge == {rim}


with tempfile.TemporaryDirectory(prefix="trocelo-destdir-") as destdir:
    result = run(["cmake", "--install", build_dir, "--prefix", PREFIX],
                 env=dict(os.environ, DESTDIR=destdir))
    if not check(result.returncode == 0, "cmake --install into DESTDIR"):
        print(result.stdout, result.stderr)
        sys.exit(1)
    root = destdir + PREFIX

    desktop = f"share/applications/{app_id}.desktop"
    theme = "share/icons/hicolor"
    icons = {size: f"{theme}/{size}x{size}/apps/trocelo.png" for size in ICON_SIZES}
    svg = f"{theme}/scalable/apps/trocelo.svg"
    metainfo = f"share/metainfo/{app_id}.metainfo.xml"
    manual = "share/man/man6/trocelo.6.gz"
    docs = {"share/doc/trocelo/copyright", "share/doc/trocelo/changelog.gz"}
    expected = {"games/trocelo", desktop, svg, metainfo, manual} | set(icons.values()) | docs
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
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "SEE ALSO", "AUTHORS"):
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
    # Untranslated keys in English, as the desktop expects, and their Portuguese forms.
    check(group.get("GenericName") == "Joke" and group.get("GenericName[pt]") == "Piada",
          "GenericName is English, with its [pt] form")
    check(group.get("Comment", "").startswith("A short joke") and "Comment[pt]" in group,
          "Comment is English, with its [pt] form")
    check("joke" in group.get("Keywords", "").split(";") and "piada" in group.get("Keywords[pt]", "").split(";"),
          "Keywords are English, with their [pt] forms")
    # The program ends a launcher's startup notice with its splash (a desktop test checks it).
    check(group.get("StartupNotify") == "true", "StartupNotify is true")
    check(group.get("Exec") == "trocelo", "Exec starts trocelo from the PATH")
    check(group.get("Icon") == "trocelo", "Icon is the themed name trocelo")
    check("Game" in group.get("Categories", "").split(";"), "Categories name Game")
    comment = group.get("Comment", "")
    check(bool(comment) and comment != group.get("Name"), "Comment says more than the name")

    # The icon theme's copies: the program's own icon (MAINICON) at every size, each of its
    # pixels a square of whole pixels (no blur); below its size, a half-size copy of its pixels.
    own = rgba(os.path.join(source_dir, "resources/trocelo.png"))
    pictures = {size: rgba(os.path.join(root, path)) for size, path in icons.items()}
    for size, picture in pictures.items():
        check(picture is not None and len(picture) == size and len(picture[0]) == size,
              f"the {size}x{size} icon is a PNG of that size")
    if own and all(p and len(p) == s for s, p in pictures.items()):
        for size in (32, 48, 64, 128, 256):
            check(pictures[size] == enlarged(own, size),
                  f"the {size}x{size} icon is MAINICON's pixels, each {size // 32} px wide, centred")
        half = pictures[16]
        blocks = all(half[y][x] in {own[2 * y + dy][2 * x + dx] for dy in (0, 1) for dx in (0, 1)}
                     for y in range(16) for x in range(16))
        check(blocks,
              "the 16x16 icon takes each pixel from the 2x2 block of MAINICON under it (no blend)")
        check(outline_closed(own, RIM) and outline_closed(half, RIM), "the 16x16 icon's badge has its rim all round")
        for size in (22, 24):
            check(pictures[size] == enlarged(half, size), f"the {size}x{size} icon is the 16x16 one, centred")
        for size in (32, 256):
            check(rgba(os.path.join(root, svg), size) == pictures[size],
                  f"the scalable icon, drawn at {size}x{size} by librsvg, is the {size}x{size} icon")

    # The AppStream description, on its own and together with the entry and icon.
    path = os.path.join(root, metainfo)
    result = run(["appstreamcli", "validate", "--pedantic", "--no-net", "--explain", path])
    check(result.returncode == 0, "appstreamcli validate accepts the metainfo\n" + result.stdout)
    result = run(["appstreamcli", "validate-tree", "--pedantic", "--no-net", "--explain", root])
    check(result.returncode == 0, "appstreamcli validate-tree accepts the installed tree\n" + result.stdout)
    component = ET.parse(path).getroot()
    check(component.findtext("id") == app_id, f"component id is {app_id}")
    check(component.findtext("launchable") == f"{app_id}.desktop",
          f"the component launches {app_id}.desktop, the entry named after it")
    # Named in both forms: AppStream 1.0's developer block and the element AppStream 0.16 reads.
    check(component.findtext("developer/name") == "Trocelo em vandrim developers"
          and component.findtext("developer_name") == "Trocelo em vandrim developers", "the developer is named")
    # One address, the home page the build was given; no screenshot points anywhere.
    addresses = [(e.tag, e.get("type"), e.text) for e in component.iter() if e.tag in ("url", "screenshots", "image")]
    check(addresses == [("url", "homepage", homepage)], f"the metainfo names the home page alone ({addresses})")
    # The releases are the changelog's, with its notes.
    changelog = run(["dpkg-parsechangelog", "-l", os.path.join(source_dir, "debian/changelog"),
                     "--all", "-S", "Version"]).stdout.split()
    releases = component.findall("releases/release")
    check([r.get("version") for r in releases] == changelog,
          f"the releases are the changelog's {changelog} ({[r.get('version') for r in releases]})")
    top = run(["dpkg-parsechangelog", "-l", os.path.join(source_dir, "debian/changelog"), "-S", "Changes"]).stdout
    notes = " ".join(" ".join(li.text.split()) for li in component.iterfind("releases/release[1]/description/ul/li"))
    first_note = " ".join(top.split("*", 1)[-1].split()) if "*" in top else ""
    check(bool(notes) and notes == first_note,
          f"the newest release's notes are the changelog's: {notes!r}")

finish()
