#!/usr/bin/env python3
"""The add-ins' folders lean one way: addin-shared <- addin/core <- addin/hub
<- the service folders <- addin/tallyvane_addin.cc; mailcapture/ stands beside
addin/ and shares only addin-shared. A service folder reads only the hub's
interface headers.

The headers are those the compiler read for each object, as the build
recorded them (ninja's dependency log), or as the compiler names them when
asked again for an object the log does not hold; so an include written with
angle brackets, with "../" or with blanks after "#", and one reached through
another header, all count. The link lists are those CMake holds for each
target (linked libraries, and objects taken with $<TARGET_OBJECTS:...>).

Prints every dependency that points the other way and fails when there is one.

usage: include_direction.py SOURCE_DIR BUILD_DIR LINK_LISTS_FILE [NINJA]
"""
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# What the hub shows its neighbours: the service interfaces, the hub they
# see, and the makers.
HUB_INTERFACE = re.compile(r"addin/hub/([a-z_]+_service|service_hub|service_makers)\.h$")
PRODUCT_TOP = ("addin-shared", "addin", "mailcapture")


def folder_of(path):
    """The product folder of a path relative to the source root, None for
    the rest (platform, common, system headers)."""
    parts = path.split("/")
    if parts[0] in ("addin-shared", "mailcapture"):
        return parts[0]
    if parts[0] == "addin":
        return "addin/" + parts[1] if len(parts) > 2 else "addin"
    return None


def may_use(user, used, path=None):
    """Whether folder `user` may depend on folder `used` (a header at `path`)."""
    if used is None or used == user:
        return True
    if used == "mailcapture" or user == "mailcapture":
        return used == "addin-shared"
    if user == "addin":
        return True
    order = {"addin-shared": 0, "addin/core": 1, "addin/hub": 2}
    if user in order:
        return used in order and order[used] < order[user]
    # A service folder.
    if used == "addin/hub":
        return path is None or HUB_INTERFACE.search(path) is not None
    return used in ("addin-shared", "addin/core")


def relative(root, build_dir, path):
    full = os.path.realpath(os.path.join(build_dir, path))
    rel = os.path.relpath(full, root)
    return None if rel.startswith("..") else rel


def recorded_headers(ninja, build_dir, objects):
    """Object -> the files the compiler read, from ninja's dependency log;
    objects whose record is missing or stale are left out."""
    if not ninja:
        return {}
    try:
        out = subprocess.run([ninja, "-C", build_dir, "-t", "deps"] + objects, capture_output=True, text=True,
                             check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
    deps, current = {}, None
    for line in out.splitlines():
        if line and not line[0].isspace():
            target, _, state = line.partition(":")
            current = target if "(VALID)" in state else None
            if current:
                deps[current] = []
        elif line.strip() and current:
            deps[current].append(line.strip())
    return deps


def changed_since(build_dir, obj, files):
    """Whether a file the object was made from changed after it: then the
    record may be out of date, and the compiler is asked again."""
    try:
        made = os.path.getmtime(os.path.join(build_dir, obj))
        return any(os.path.getmtime(os.path.join(build_dir, f)) > made for f in files)
    except OSError:
        return True


def asked_headers(entry):
    """The files the compiler reads for one compile_commands.json entry."""
    args, skip = [], False
    for arg in shlex.split(entry["command"]):
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif arg not in ("-c", "-MD", "-MMD"):
            args.append(arg)
    result = subprocess.run(args + ["-E", "-M", "-MF", "/dev/stdout", "-o", "/dev/null"], cwd=entry["directory"],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(entry["file"] + ": " + result.stderr)
    return shlex.split(result.stdout.replace("\\\n", " "))[1:]


def object_of(entry):
    args = shlex.split(entry["command"])
    return args[args.index("-o") + 1] if "-o" in args else None


def check_includes(root, build_dir, ninja):
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = [e for e in json.load(f)
                   if (relative(root, e["directory"], e["file"]) or "").split("/")[0] in PRODUCT_TOP]
    if not entries:
        return ["no add-in sources in compile_commands.json"]
    recorded = recorded_headers(ninja, build_dir, [object_of(e) for e in entries if object_of(e)])
    missing = [e for e in entries
               if object_of(e) not in recorded or changed_since(build_dir, object_of(e), recorded[object_of(e)])]
    with ThreadPoolExecutor(max_workers=4) as pool:
        asked = dict(zip((id(e) for e in missing), pool.map(asked_headers, missing)))
    bad = []
    for entry in entries:
        source = relative(root, entry["directory"], entry["file"])
        user = folder_of(source)
        headers = asked[id(entry)] if id(entry) in asked else recorded[object_of(entry)]
        for header in headers:
            path = relative(root, build_dir if id(entry) not in asked else entry["directory"], header)
            if path and path != source and not may_use(user, folder_of(path), path):
                bad.append(f"{source} reads {path}")
    return bad


def check_link_lists(root, link_lists):
    folder, uses = {}, []
    with open(link_lists) as f:
        for line in f:
            target, kind, value = (line.rstrip("\n").split("\t") + ["", ""])[:3]
            if kind == "DIR":
                folder[target] = folder_of(os.path.relpath(value, root) + "/x")
            elif kind == "LINK":
                uses += [(target, "links", name) for name in re.findall(r"[\w.:+-]+", value)
                         if not name.endswith("-NOTFOUND")]
            elif kind == "SOURCES":
                uses += [(target, "takes the objects of", name) for name in re.findall(r"\$<TARGET_OBJECTS:([\w.+-]+)>",
                                                                                       value)]
    bad = []
    for target, how, used in uses:
        # The add-in libraries take the platform from the program that loads
        # them: linking anything would copy it in.
        if how == "links" and target in ("Tallyvane", "Mailsnap"):
            bad.append(f"{target} links {used}")
        elif used in folder and not may_use(folder[target], folder[used]):
            bad.append(f"{target} ({folder[target]}) {how} {used} ({folder[used]})")
    return bad


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root, build_dir, link_lists = (os.path.realpath(a) for a in sys.argv[1:4])
    ninja = sys.argv[4] if len(sys.argv) == 5 else ""
    bad = sorted(set(check_includes(root, build_dir, ninja) + check_link_lists(root, link_lists)))
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
