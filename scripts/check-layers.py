#!/usr/bin/env python3
"""Fails when a library includes or links a library above it, or anything includes a
program's folder from outside that folder, or the visit flow does more than decide.

The layers, top to bottom: the programs; booth/, admin/, widgets/; sharing/, camera/,
imaging/, signpadclient/ (with camera/eds/, the camera SDK layer, under the camera driver); common/;
platform/. A folder may use its own layer and those below. Libraries of one layer stay
out of each other, so each can change without the others. Tests, benchmarks, fuzz
targets and the build-time picture drawing are not layers and are not checked. Links
are read from every target a folder adds, programs too, with the loops over named items
(foreach(lib a b c)) expanded.

The visit flow (booth/booth_flow.* and the files it is built from) decides and lets
its effects (booth/effects.h) act: its files include only each other, common/text.h and
the settings' struct booth/flow_settings.h, and no standard header that reaches files.
So the flow cannot read or write settings (common/settings.h, common/inifile.h), the
counters (common/counters.h, common/print_limit.h), the log (common/log.h), language
texts (common/langtext.h, common/printer_state.h), files and folders (common/paths.h,
common/atomic_file.h, <filesystem>, <fstream>) or the clock (common/clock.h).

The libraries that take their settings as values (SETTINGS_BY_VALUE) read no setting by
its key: no getfieldbyini, getintbyini or getoptionbyini, no "config.ini" of their own.
The programs read the store once at their start and hand the values down as structs.

Every C++ file of the tree (tests too) keeps its includes in one order: its own header
first, then the project's headers ("..."), then the outside libraries' (<QObject>,
<gtest/gtest.h>), then the C++ standard library's (<vector>). A C library's header
(<jpeglib.h>, <unistd.h>) may also stand after the standard ones, since some need
<cstdio> or <csetjmp> first. Includes under #if are left to their condition.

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


# The visit flow's files, and what else they may include.
FLOW_FILES = {
    "booth/" + name
    for name in [
        "booth_flow.h", "booth_flow.cpp", "booth_timers.cpp", "booth_watch.cpp", "visit_end.cpp",
        "visit_log.h", "visit_log.cpp", "status_messages.h", "status_messages.cpp", "helpers.h", "helpers.cpp",
        "page_table.h", "page_table.cpp", "fragment.h", "fragment.cpp", "effects.h", "visit_state.h",
        "pattern_catalog.h",
    ]
}
FLOW_MAY_INCLUDE = {"common/text.h", "booth/flow_settings.h"}
FLOW_NO_STANDARD = {"filesystem", "fstream", "cstdio", "stdio.h", "iostream", "ctime", "time.h", "cstdlib", "thread"}
# Calls that would reach the stores through an allowed header.
FLOW_NO_CALLS = re.compile(r"FlowSettings::load\b|\breadPrintsMade\b|_clock::now\b")
SYSTEM_INCLUDE_RE = re.compile(r"^\s*#\s*include\s*<([^>]+)>", re.M)
FLOW_RULE = "the flow decides; settings, counters, the log, files and the clock go through booth/effects.h"


# Libraries whose settings arrive as values from the program that uses them.
SETTINGS_BY_VALUE = ["platform", "camera", "camera/eds", "signpadclient", "widgets"]
SETTINGS_READ_RE = re.compile(r'\b(?:getfieldbyini|getintbyini|getoptionbyini)\s*\(|"config\.ini"')
SETTINGS_RULE = "this library takes its settings as a struct; the program reads the key at its start"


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


def headers_by_name(files):
    """Every header by its path below each folder that is an include root, so that
    "eds/eds.h" and "eds.h" both resolve as the compiler would."""
    by_name = {}
    for rel, _ in files:
        parts = rel.split("/")
        for i in range(1, len(parts)):
            by_name.setdefault("/".join(parts[i:]), set()).add(rel)
    return by_name


def check_includes(root: pathlib.Path):
    files = list(source_files(root))
    by_name = headers_by_name(files)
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


def check_flow(root: pathlib.Path):
    by_name = headers_by_name(list(source_files(root)))
    offences = []
    for rel in sorted(FLOW_FILES):
        path = root / rel
        if not path.is_file():
            offences.append(f"{rel}: missing (the flow's files are listed in scripts/check-layers.py)")
            continue
        text = path.read_text(encoding="utf-8", errors="replace")

        def where(match):
            return f"{rel}:{text.count(chr(10), 0, match.start()) + 1}"

        for match in INCLUDE_RE.finditer(text):
            name = match.group(1)
            beside = (pathlib.PurePosixPath(rel).parent / name).as_posix()
            targets = {beside} if (root / beside).is_file() else by_name.get(name, {name})
            for target in sorted(targets - FLOW_FILES - FLOW_MAY_INCLUDE):
                offences.append(f"{where(match)}: the visit flow includes {target} ({FLOW_RULE})")
        for match in SYSTEM_INCLUDE_RE.finditer(text):
            if match.group(1) in FLOW_NO_STANDARD:
                offences.append(f"{where(match)}: the visit flow includes <{match.group(1)}> ({FLOW_RULE})")
        for match in FLOW_NO_CALLS.finditer(text):
            offences.append(f"{where(match)}: the visit flow calls {match.group(0)} ({FLOW_RULE})")
    return offences


STANDARD_HEADERS = set("""
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes
    climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp csignal cstdarg
    cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected
    filesystem format forward_list fstream functional future initializer_list iomanip ios iosfwd iostream
    istream iterator latch limits list locale map memory memory_resource mutex new numbers numeric optional
    ostream queue random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span
    sstream stack stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
    type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
""".split())
ANY_INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CONDITION_OPEN_RE = re.compile(r"^\s*#\s*if")
CONDITION_CLOSE_RE = re.compile(r"^\s*#\s*endif")
INCLUDE_GROUPS = ["its own header", "a project header", "an outside library's header", "a standard header"]


def include_group(path: pathlib.PurePosixPath, quote: str, name: str, first: bool, previous: int) -> int:
    """0 own header, 1 project, 2 outside library, 3 standard; a C header keeps the group before it."""
    if quote == '"':
        own = first and path.suffix == ".cpp" and pathlib.PurePosixPath(name).stem == path.stem
        return 0 if own else 1
    if name.endswith(".h"):
        return max(previous, 2)
    return 3 if name in STANDARD_HEADERS else 2


def check_include_order(root: pathlib.Path):
    offences = []
    for path in sorted(root.rglob("*")):
        rel = path.relative_to(root).as_posix()
        if path.suffix not in {".h", ".cpp"} or rel.startswith("build") or not path.is_file():
            continue
        depth, previous, first = 0, -1, True
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").split("\n"), 1):
            if CONDITION_OPEN_RE.match(line):
                depth += 1
            elif CONDITION_CLOSE_RE.match(line):
                depth -= 1
            match = ANY_INCLUDE_RE.match(line)
            if not match or depth > 0:
                continue
            group = include_group(pathlib.PurePosixPath(rel), match.group(1), match.group(2), first, previous)
            first = False
            if group < previous:
                offences.append(f"{rel}:{number}: {match.group(2)} is {INCLUDE_GROUPS[group]}, after "
                                f"{INCLUDE_GROUPS[previous]} (own, project, outside, standard)")
                break
            previous = group
    return offences


def check_settings_reads(root: pathlib.Path):
    offences = []
    for rel, unit in source_files(root):
        if unit not in SETTINGS_BY_VALUE:
            continue
        text = (root / rel).read_text(encoding="utf-8", errors="replace")
        for match in SETTINGS_READ_RE.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            offences.append(f"{rel}:{line}: reads a setting by its key: {match.group(0)} ({SETTINGS_RULE})")
    return offences


def describe(unit: str) -> str:
    return f"program {unit}/" if unit in PROGRAMS else f"{unit}/, layer {LIBRARIES[unit]}"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    offences = check_includes(root) + check_links(root) + check_flow(root) + check_settings_reads(root) + check_include_order(root)
    for offence in offences:
        print(offence)
    if offences:
        print(f"check-layers: {len(offences)} upward or sideways use(s), impure flow file(s), settings read by key "
              "or includes out of order; the layers are in the README's Architecture section", file=sys.stderr)
        return 1
    print("check-layers: every include and link points down, the visit flow only decides, "
          "the libraries that take settings as values read no key, includes keep their order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
