#!/usr/bin/python3
"""The boundary between the library and its doors.

The doors are the programs (apps/<program>/, the console program's run-time part in
apps/vesculan-omni/run/ among them) and the Python binding (python/src/). A door includes
the public headers (include/vesculan/...) and the headers of its own folder, a program also
those of apps/common; any other project header is an offender. Tests and benchmarks
may include what they like and are not looked at.

With --usage, the interface include folders of the library targets, one line each as
"target<TAB>folder;folder...", must all be the project's include/ folder: users of the
library see the public headers and nothing else.

--list prints the offenders found, one "file: include" line each, and always succeeds.

    check_boundary.py --source ROOT [--usage FILE] [--list]
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".cc", ".hh", ".ipp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Where a compiler of the doors may find a project header, after the including file's own
# folder.
# The console program's folder is one: its run-time part is included as run/....
SEARCH_FOLDERS = ("include", "src", "apps/common", "apps/vesculan-omni", "python/src")


def doors(source):
    """(folder of the door's sources, folders its includes may come from), relative to
    source."""
    found = [("python/src", ["python/src"])]
    apps = os.path.join(source, "apps")
    if os.path.isdir(apps):
        for program in sorted(os.listdir(apps)):
            folder = "apps/" + program
            if os.path.isdir(os.path.join(source, folder)):
                found.append((folder, [folder, "apps/common"]))
    return [(folder, allowed + ["include/vesculan"]) for folder, allowed in found]


def sources_of(source, folder):
    for top, folders, files in os.walk(os.path.join(source, folder)):
        folders.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(top, name), source)


def resolve(source, including, header, quoted):
    """The project file an include names, relative to source; None for a header from
    outside the project."""
    candidates = [os.path.join(os.path.dirname(including), header)] if quoted else []
    candidates += [os.path.join(folder, header) for folder in SEARCH_FOLDERS]
    for candidate in candidates:
        path = os.path.normpath(candidate)
        if not path.startswith("..") and os.path.isfile(os.path.join(source, path)):
            return path
    return None


def within(path, folder):
    return path == folder or path.startswith(folder + "/")


def include_offenders(source):
    """Every "file: include" of a door that reaches past its boundary."""
    offenders = []
    for folder, allowed in doors(source):
        for path in sources_of(source, folder):
            with open(os.path.join(source, path), encoding="utf-8", errors="replace") as text:
                for line in text:
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    header = match.group(2)
                    target = resolve(source, path, header, match.group(1) == '"')
                    if target is not None and not any(within(target, a) for a in allowed):
                        offenders.append("%s: %s" % (path, header))
    return offenders


def usage_offenders(source, usage):
    """Every "target: folder" of a library target's interface include folders that is not
    the project's include/."""
    public = os.path.realpath(os.path.join(source, "include"))
    offenders = []
    with open(usage, encoding="utf-8") as text:
        for line in text:
            if not line.strip():
                continue
            target, _, folders = line.rstrip("\n").partition("\t")
            for folder in filter(None, folders.split(";")):
                if os.path.realpath(folder) != public:
                    offenders.append("%s: %s" % (target, folder))
    return offenders


def main(arguments):
    parser = argparse.ArgumentParser(description="Checks the doors' includes.")
    parser.add_argument("--source", required=True, help="the project's top folder")
    parser.add_argument("--usage", help="the library targets' interface include folders")
    parser.add_argument("--list", action="store_true", help="print the offenders found")
    options = parser.parse_args(arguments)

    found = include_offenders(options.source)
    if options.list:
        print("\n".join(found))
        return 0
    leaks = usage_offenders(options.source, options.usage) if options.usage else []

    failed = False
    if found:
        failed = True
        print("headers a door must not include (public ones are include/vesculan/...):")
        print("".join("  %s\n" % entry for entry in found), end="")
    if leaks:
        failed = True
        print("interface include folders of the library besides include/:")
        print("".join("  %s\n" % entry for entry in leaks), end="")
    if failed:
        return 1
    print("the doors include public headers and their own only")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
