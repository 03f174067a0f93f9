#!/usr/bin/env python3
"""Fails when a library includes or links a library above it, or anything includes a
program's folder from outside that folder.

The layers, top to bottom: the programs; booth/, admin/, widgets/; sharing/, camera/,
imaging/, signpadclient/ (with camera/eds/, the camera SDK layer, under the camera driver); common/;
platform/. A folder may use its own layer and those below. Libraries of one layer stay
out of each other, so each can change without the others. Tests, benchmarks, fuzz
targets and the build-time picture drawing are not layers and are not checked. Links
are read from every target a folder adds, programs too, with the loops over named items
(foreach(lib a b c)) expanded.

Usage: scripts/check-layers.py [source root]. Prints one line per offence; exit 1 if any.
"""
import pathlib
import re
import sys

# Folder -> layer. A file belongs to the longest folder that holds it.
LIBRARIES = {
    "platform": 0,
    "common": 1,
    "camera/eds": 2,
    "imaging": 3,
    "camera": 3,
    "sharing": 3,
    "signpadclient": 3,
    "booth": 4,
    "admin": 4,
    "widgets": 4,
}
# Program folders: above every library, and nobody outside includes their headers.
PROGRAMS = ["booth/app", "admin/app", "signpad", "printhelper", "tools"]
PROGRAM_LAYER = 5


# CMake targets -> folder, for the link check (velano_X and its alias Velano::X).
TARGET_RE = re.compile(r"add_(?:library|executable)\(\s*([\w.-]+)\s")
FOREACH_RE = re.compile(r"foreach\(\s*(\w+)\s+([^)]*)\)(.*?)endforeach\(\s*\)", re.S)
LINK_RE = re.compile(r"target_link_libraries\(\s*(\S+)([^)]*)\)", re.S)
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".c"}


def unit_of(path: str):
    """The library or program folder a file belongs to, or None (tests and the like)."""
    best = None
    for folder in list(LIBRARIES) + PROGRAMS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def layer_of(unit: str) -> int:
    return PROGRAM_LAYER if unit in PROGRAMS else LIBRARIES[unit]


def allowed(user: str, used: str) -> bool:
    """Whether folder `user` may include a header of or link the library of folder `used`."""
    if user == used:
        return True
    if used in PROGRAMS:
        return False
    user_layer, used_layer = layer_of(user), layer_of(used)
    if user_layer != used_layer:
        return used_layer < user_layer
    return False  # another library of the same layer


def source_files(root: pathlib.Path):
    for path in sorted(root.rglob("*")):
        rel = path.relative_to(root).as_posix()
        if path.suffix in SOURCE_SUFFIXES and path.is_file() and not rel.startswith("build"):
            unit = unit_of(rel)
            if unit:
                yield rel, unit


def check_includes(root: pathlib.Path):
    files = list(source_files(root))
    # Every header by its path below each folder that is an include root, so that
    # "eds/eds.h" and "eds.h" both resolve as the compiler would.
    by_name = {}
    for rel, _ in files:
        parts = rel.split("/")
        for i in range(1, len(parts)):
            by_name.setdefault("/".join(parts[i:]), set()).add(rel)
    offences = []
    for rel, unit in files:
        text = (root / rel).read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE_RE.finditer(text):
            name = match.group(1)
            beside = (pathlib.PurePosixPath(rel).parent / name).as_posix()
            if (root / beside).is_file():
                targets = {beside}
            else:
                targets = by_name.get(name, set())
            for target in sorted(targets):
                used = unit_of(target)
                if used and not allowed(unit, used):
                    line = text.count("\n", 0, match.start()) + 1
                    offences.append(f"{rel}:{line}: includes {target} ({describe(unit)} -> {describe(used)})")
    return offences


def loop_values(text: str, position: int):
    """Each assignment of the variables of the foreach loops around position, e.g.
    [{"lib": "imaging"}, {"lib": "camera"}]; a loop over a list variable (IN LISTS) is
    not known here and keeps its variable unexpanded."""
    assignments = [{}]
    for loop in FOREACH_RE.finditer(text):
        if not loop.start(3) <= position < loop.end(3):
            continue
        items = loop.group(2).split()
        if items[:1] == ["IN"]:
            if items[1:2] != ["ITEMS"]:
                continue
            items = items[2:]
        assignments = [dict(a, **{loop.group(1): item}) for a in assignments for item in items]
    return assignments


def check_links(root: pathlib.Path):
    owner = {}
    lists = sorted(root.rglob("CMakeLists.txt"))
    lists = [cmake for cmake in lists if not cmake.relative_to(root).as_posix().startswith("build")]
    for cmake in lists:
        rel = cmake.parent.relative_to(root).as_posix()
        for target in TARGET_RE.findall(cmake.read_text()):
            owner[target] = rel
    offences = []
    for cmake in lists:
        text = cmake.read_text()
        for match in LINK_RE.finditer(text):
            for values in loop_values(text, match.start()):
                linked = match.group(2)
                for variable, value in values.items():
                    linked = linked.replace("${" + variable + "}", value)
                offences += link_offences(root, cmake, text, match, owner, linked)
    return sorted(set(offences))


def link_offences(root, cmake, text, match, owner, linked):
    user_folder = owner.get(match.group(1))
    user = unit_of(user_folder) if user_folder is not None else None
    if not user:
        return []  # an executable of a test, a benchmark or the like
    offences = []
    for name in re.findall(r"(?:Velano::|velano_)(\w+)", linked):
        used_folder = owner.get("velano_" + name)
        used = unit_of(used_folder) if used_folder is not None else None
        if used and not allowed(user, used):
            rel = cmake.relative_to(root).as_posix()
            line = text.count("\n", 0, match.start()) + 1
            offences.append(f"{rel}:{line}: {match.group(1)} links velano_{name} "
                            f"({describe(user)} -> {describe(used)})")
    return offences


def describe(unit: str) -> str:
    return f"program {unit}/" if unit in PROGRAMS else f"{unit}/, layer {LIBRARIES[unit]}"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    offences = check_includes(root) + check_links(root)
    for offence in offences:
        print(offence)
    if offences:
        print(f"check-layers: {len(offences)} upward or sideways use(s); the layers are in the README's Architecture section",
              file=sys.stderr)
        return 1
    print("check-layers: every include and link points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
