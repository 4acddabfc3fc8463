#!/usr/bin/env python3
"""Makes the built site complete (scripts/web runs it after the link): the page's art and icons, the web app
manifest, the file sizes the loading bar counts against, the service worker with the build's version and
files, and a pre-compressed .br and .gz beside every file worth it.
Usage: finish-site.py SITE_FOLDER SOURCE_FOLDER"""
import concurrent.futures
import gzip
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys

GAME_FILES = ("plumtangle.js", "plumtangle.wasm", "plumtangle.data")
# Game art the page shows around the game itself (loading, errors, the bands beside the picture).
PAGE_ART = ("bg_1.svg", "logo.svg", "button_wide.svg")
COMPRESSED = (".html", ".js", ".wasm", ".data", ".svg", ".webmanifest", ".ico", ".json")


def rasterise(svg, size, out):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", out, svg], check=True)


def maskable_svg(icon_svg):
    """The plum on a full square of its sky, small enough for the round and squircle masks of launchers
    (everything that matters inside the central circle of 80 % of the width)."""
    text = open(icon_svg, encoding="utf-8").read()
    head, _, rest = text.partition("</defs>")
    rest = re.sub(r"<rect\b[^>]*/>", "", rest, count=1).replace("</svg>", "")
    return (head + "</defs>\n<rect width=\"256\" height=\"256\" fill=\"url(#sky)\"/>\n"
            "<g transform=\"translate(128 130) scale(0.64) translate(-132 -128)\">" + rest + "</g>\n</svg>\n")


def write_ico(pngs, out):
    """A favicon.ico holding PNG images (every browser of today reads those)."""
    images = [open(p, "rb").read() for p in pngs]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for png in images:
        w, h = struct.unpack(">II", png[16:24])
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    with open(out, "wb") as f:
        f.write(header + entries + b"".join(images))


def compress(path):
    raw = open(path, "rb").read()
    for suffix, packed in ((".gz", lambda: gzip.compress(raw, 9, mtime=0)), (".br", None)):
        target = path + suffix
        if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(path):
            continue
        if packed is None:
            subprocess.run(["brotli", "-q", "11", "-f", "-o", target, path], check=True)
        else:
            with open(target, "wb") as f:
                f.write(packed())
        # Only where it pays: a host serves the plain file otherwise.
        if os.path.getsize(target) >= len(raw) * 0.95:
            os.remove(target)


def main():
    site, source = sys.argv[1], sys.argv[2]
    web = os.path.join(source, "web")
    art = os.path.join(site, "art")
    icons = os.path.join(site, "icons")
    os.makedirs(art, exist_ok=True)
    os.makedirs(icons, exist_ok=True)

    for name in PAGE_ART:
        shutil.copyfile(os.path.join(source, "assets", name), os.path.join(art, name))
    for name in os.listdir(os.path.join(web, "art")):
        shutil.copyfile(os.path.join(web, "art", name), os.path.join(art, name))

    icon = os.path.join(source, "packaging", "plumtangle.svg")
    shutil.copyfile(icon, os.path.join(icons, "plumtangle.svg"))
    for size in (16, 32, 48, 192, 512):
        rasterise(icon, size, os.path.join(icons, f"plumtangle-{size}.png"))
    maskable = os.path.join(icons, "plumtangle-maskable.svg")
    with open(maskable, "w", encoding="utf-8") as f:
        f.write(maskable_svg(icon))
    rasterise(maskable, 512, os.path.join(icons, "plumtangle-maskable-512.png"))
    write_ico([os.path.join(icons, f"plumtangle-{s}.png") for s in (16, 32, 48)], os.path.join(site, "favicon.ico"))
    shutil.copyfile(os.path.join(web, "manifest.webmanifest"), os.path.join(site, "manifest.webmanifest"))

    # The loading bar's sizes go into the page script (configured by CMake, so stamped afresh each time).
    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in GAME_FILES}
    page = os.path.join(site, "page.js")
    text = open(page, encoding="utf-8").read()
    text = re.sub(r"/\*PLUMTANGLE_BUILD\*/ *[^;]*;", "/*PLUMTANGLE_BUILD*/ " + json.dumps({"sizes": sizes}) + ";", text)
    with open(page, "w", encoding="utf-8") as f:
        f.write(text)

    # Everything the page needs offline, and the build's version: a digest of all of it.
    skip = {"sw.js", "build.json"}
    files = []
    for root, _, names in os.walk(site):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), site).replace(os.sep, "/")
            if rel in skip or rel.endswith((".br", ".gz")):
                continue
            files.append(rel)
    files.sort()
    digest = hashlib.sha256()
    for rel in files:
        digest.update(rel.encode() + b"\0")
        digest.update(open(os.path.join(site, rel), "rb").read())
    version = digest.hexdigest()[:16]
    cached = ["./"] + [f for f in files if f != "index.html"]
    sw = open(os.path.join(web, "sw.js"), encoding="utf-8").read()
    sw = sw.replace("@PLUMTANGLE_VERSION@", version)
    sw = sw.replace("/*PLUMTANGLE_FILES*/ []", json.dumps(cached))
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(sw)
    with open(os.path.join(site, "build.json"), "w", encoding="utf-8") as f:
        json.dump({"version": version, "sizes": sizes}, f)

    targets = [os.path.join(site, rel) for rel in files + ["sw.js", "build.json"] if rel.endswith(COMPRESSED)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        list(pool.map(compress, targets))
    print(f"Site version {version}: " + ", ".join(f"{n} {sizes[n]} bytes" for n in GAME_FILES))


if __name__ == "__main__":
    main()
