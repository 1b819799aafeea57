#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

"""Builds the Debian source and binary packages twice from the same commit with dpkg-buildpackage
(tools/build-debian-package), in two folders of different names and depths, and expects
byte-identical packages, with neither folder's name in the program. The builds leave the tests
out (nocheck), to keep it short.

usage: check_reproducible.py SOURCE_DIR [JOBS]
Builds the source folder's last commit (HEAD); changes not yet committed are not in it.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, finish, run  # noqa: E402

source_dir = sys.argv[1]
jobs = sys.argv[2] if len(sys.argv) > 2 else str(min(os.cpu_count() or 2, 4))


def must(argv, what, **kw):
    result = run(argv, **kw)
    if not check(result.returncode == 0, what):
        print(result.stdout[-3000:], result.stderr[-3000:])
        sys.exit(1)
    return result


commit = must(["git", "-C", source_dir, "rev-parse", "HEAD"], "the sources are a git checkout").stdout.strip()
# dpkg-buildpackage takes the build's times from the changelog; nothing from this environment may
# set them instead.
env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
env["DEB_BUILD_OPTIONS"] = f"nocheck parallel={jobs}"
arch = run(["dpkg", "--print-architecture"]).stdout.strip()

with tempfile.TemporaryDirectory(prefix="trocelo-repro-") as work:
    folders = [os.path.join(work, "one"), os.path.join(work, "second", "build-place")]
    packages = []
    sources = []
    for folder in folders:
        src, out = (os.path.join(folder, name) for name in ("src", "out"))
        # A clone of its own, checked out at the commit (its objects borrowed from the source's).
        must(["git", "clone", "--quiet", "--shared", "--no-checkout", source_dir, src], f"clone into {src}")
        must(["git", "-C", src, "checkout", "--quiet", "--detach", commit], f"check out {commit[:12]}")
        must([os.path.join(src, "tools/build-debian-package"), src, out, "-Pnocheck"],
             "dpkg-buildpackage in " + folder, env=env)
        debs = [os.path.join(out, name) for name in os.listdir(out) if name.endswith(f"_{arch}.deb")
                and name.startswith("trocelo_")]
        tarballs = [os.path.join(out, name) for name in os.listdir(out) if name.endswith(".tar.xz")]
        if not check(len(debs) == 1 and len(tarballs) == 1, f"one package and one source built in {folder} "
                     f"({debs}, {tarballs})"):
            sys.exit(1)
        packages.append(debs[0])
        sources.append(tarballs[0])

    data = [open(p, "rb").read() for p in sources]
    check(data[0] == data[1], f"the two source packages are byte-identical ({len(data[0])} bytes)")
    names = [os.path.basename(p) for p in packages]
    check(names[0] == names[1], f"both packages have the same name ({names[0]}, {names[1]})")
    data = [open(p, "rb").read() for p in packages]
    if not check(data[0] == data[1], f"the two packages are byte-identical ({len(data[0])} bytes)"):
        # Say where they differ: the archive members, then the files inside.
        for p in packages:
            print(run(["ar", "tv", p]).stdout)
        unpacked = []
        for i, p in enumerate(packages):
            target = os.path.join(work, f"unpacked{i}")
            run(["dpkg-deb", "-R", p, target])
            unpacked.append(target)
        print(run(["diff", "-r", "-q", *unpacked]).stdout)
        listings = [run(["dpkg-deb", "-c", p]).stdout.splitlines() for p in packages]
        for a, b in zip(*listings):
            if a != b:
                print("  ", a, "\n  ", b)

    # No build path in the program: neither folder's name appears in the packaged file.
    unpacked = os.path.join(work, "unpacked")
    run(["dpkg-deb", "-x", packages[1], unpacked])
    program = open(os.path.join(unpacked, "usr/games/trocelo"), "rb").read()
    for folder in [*folders, work]:
        check(folder.encode() not in program, f"the program does not name the folder {folder}")
    changelog = run(["git", "-C", source_dir, "show", f"{commit}:debian/changelog"]).stdout
    epoch = run(["dpkg-parsechangelog", "-l", "-", "-S", "Timestamp"], input=changelog).stdout.strip()
    # Every file of the package carries the time of the changelog's newest entry.
    times = subprocess.run(["dpkg-deb", "--fsys-tarfile", packages[1]], capture_output=True).stdout
    members = subprocess.run(["tar", "-t", "-v", "--full-time", "--utc", "-f", "-"], input=times,
                             capture_output=True).stdout.decode().splitlines()
    stamp = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(int(epoch)))
    late = [line for line in members if stamp not in line]
    check(members and not late, f"every file in the package is dated {stamp}, the changelog's time" +
          "".join("\n        " + line for line in late[:5]))

finish()
