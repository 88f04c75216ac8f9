#!/usr/bin/env python3
"""Installs the build into temporary prefixes (DESTDIR) and checks what a desktop user gets:
the program folder with its skins, the terminal launcher, the desktop entry, the AppStream
metainfo and the icons, and that desktop-file-validate and appstreamcli accept them."""

import argparse
import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SKINS = ["极速快车", "简约生活", "可爱苹果", "默认皮肤", "水晶眩蓝"]
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
    return cond


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def read_desktop_entry(path):
    # Keys are case-sensitive and values may hold '%' and ';', so no interpolation.
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str
    with open(path, encoding="utf-8") as f:
        entry.read_file(f)
    return entry


def check_prefix(build, prefix, args):
    root = tempfile.mkdtemp(prefix="maiduo-install-")
    try:
        env = dict(os.environ, DESTDIR=root)
        r = run(["cmake", "--install", build, "--prefix", prefix], env=env)
        if not check(r.returncode == 0, f"cmake --install --prefix {prefix} failed:\n{r.stdout}{r.stderr}"):
            return
        top = root + prefix
        program_dir = f"{prefix}/{args.program_dir}"
        staged_program_dir = root + program_dir

        # Program folder: the executable with skins/ beside it.
        exe = os.path.join(staged_program_dir, "maiduo-tv")
        check(os.path.isfile(exe) and os.access(exe, os.X_OK), f"{exe}: program missing or not executable")
        for name in SKINS:
            skin = os.path.join(staged_program_dir, "skins", name + ".skn")
            check(os.path.isfile(skin) and os.path.getsize(skin) > 4, f"{skin}: skin file missing or empty")

        # Terminal launcher: runs the program from its folder, wherever the prefix is.
        launcher = os.path.join(top, "bin", "maiduo-tv")
        if check(os.access(launcher, os.X_OK), f"{launcher}: launcher missing or not executable"):
            text = open(launcher, encoding="utf-8").read()
            check(f"cd '{program_dir}'" in text, f"{launcher}: does not enter {program_dir}")
            r = run(["sh", "-n", launcher])
            check(r.returncode == 0, f"{launcher}: not valid sh: {r.stderr}")

        # Desktop entry.
        desktop = os.path.join(top, "share", "applications", args.desktop_id + ".desktop")
        if check(os.path.isfile(desktop), f"{desktop}: missing"):
            r = run(["desktop-file-validate", desktop])
            check(r.returncode == 0 and not r.stdout.strip(),
                  f"desktop-file-validate {desktop}:\n{r.stdout}{r.stderr}")
            entry = read_desktop_entry(desktop)
            main = entry["Desktop Entry"]
            expected = {
                "Type": "Application",
                "Name": "麦朵网络电视",
                "Name[zh_CN]": "麦朵网络电视",
                "Exec": f"{program_dir}/maiduo-tv",
                "Path": program_dir,
                "Icon": args.desktop_id,
                "Terminal": "false",
                "StartupWMClass": "maiduo-tv",
            }
            for key, value in expected.items():
                check(main.get(key) == value, f"{desktop}: {key}={main.get(key)!r}, expected {value!r}")
            check("GenericName" in main, f"{desktop}: no GenericName")
            categories = main.get("Categories", "").split(";")
            for c in ("AudioVideo", "Video", "TV"):
                check(c in categories, f"{desktop}: Categories lacks {c}")
            pages = {
                "home": f"http://{args.main_host}/",
                "help": f"http://{args.tv_host}/help",
                "forum": f"http://{args.forum_host}",
            }
            actions = [a for a in main.get("Actions", "").split(";") if a]
            check(sorted(actions) == sorted(pages), f"{desktop}: Actions={actions}")
            for action, url in pages.items():
                group = f"Desktop Action {action}"
                if check(group in entry, f"{desktop}: no [{group}]"):
                    check(entry[group].get("Exec") == f"xdg-open {url}",
                          f"{desktop}: [{group}] Exec={entry[group].get('Exec')!r}, expected xdg-open {url}")
                    check(entry[group].get("Name"), f"{desktop}: [{group}] has no Name")

        # AppStream metainfo.
        metainfo = os.path.join(top, "share", "metainfo", args.appstream_id + ".metainfo.xml")
        if check(os.path.isfile(metainfo), f"{metainfo}: missing"):
            r = run(["appstreamcli", "validate", "--no-net", "--no-color", metainfo])
            check(r.returncode == 0, f"appstreamcli validate {metainfo}:\n{r.stdout}{r.stderr}")
            r = run(["appstreamcli", "validate-tree", "--no-net", "--no-color", top])
            check(r.returncode == 0, f"appstreamcli validate-tree {top}:\n{r.stdout}{r.stderr}")
            comp = ET.parse(metainfo).getroot()
            check(comp.findtext("id") == args.appstream_id, f"{metainfo}: id {comp.findtext('id')!r}")
            check(comp.findtext("name") == "麦朵网络电视", f"{metainfo}: name {comp.findtext('name')!r}")
            launchable = comp.find("launchable[@type='desktop-id']")
            check(launchable is not None and launchable.text == args.desktop_id + ".desktop",
                  f"{metainfo}: launchable does not name {args.desktop_id}.desktop")
            shots = comp.findall("screenshots/screenshot")
            check(shots, f"{metainfo}: no screenshots")
            for shot in shots:
                check(shot.findtext("caption"), f"{metainfo}: a screenshot without caption")
                image = shot.findtext("image") or ""
                check(image.startswith(f"http://{args.main_host}/"), f"{metainfo}: screenshot at {image!r}")
            releases = [r.get("version") for r in comp.findall("releases/release")]
            check(args.version in releases, f"{metainfo}: no release {args.version} in {releases}")

        # Icons: every PNG size at its real size, and the scalable SVG.
        hicolor = os.path.join(top, "share", "icons", "hicolor")
        for n in ICON_SIZES:
            png = os.path.join(hicolor, f"{n}x{n}", "apps", args.desktop_id + ".png")
            if check(os.path.isfile(png), f"{png}: missing"):
                check(png_size(png) == (n, n), f"{png}: is {png_size(png)}, not {n}x{n}")
        svg = os.path.join(hicolor, "scalable", "apps", args.desktop_id + ".svg")
        if check(os.path.isfile(svg), f"{svg}: missing"):
            check(ET.parse(svg).getroot().tag.endswith("svg"), f"{svg}: not an SVG document")

        # Everything lands under the prefix.
        outside = [d for d in os.listdir(root) if d != prefix.strip("/").split("/")[0]]
        check(not outside, f"install wrote outside {prefix}: {outside}")
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--program-dir", required=True, help="program folder relative to the prefix")
    ap.add_argument("--desktop-id", required=True)
    ap.add_argument("--appstream-id", required=True)
    ap.add_argument("--main-host", required=True)
    ap.add_argument("--tv-host", required=True)
    ap.add_argument("--forum-host", required=True)
    ap.add_argument("--version", required=True)
    args = ap.parse_args()
    for tool in ("cmake", "desktop-file-validate", "appstreamcli"):
        if not shutil.which(tool):
            print(f"FAIL: {tool} is not installed (scripts/setup-deps.sh installs it)")
            return 1
    # The packaged prefix and one elsewhere: the entry's Path and the launcher follow the prefix.
    for prefix in ("/usr", "/opt/maiduo"):
        check_prefix(args.build, prefix, args)
    for f in failures:
        print("FAIL:", f)
    print(f"{'ok' if not failures else 'failed'}: {len(failures)} problem(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
