#!/usr/bin/env python3
"""Checks a debian/copyright file against the machine-readable format 1.0:
the header paragraph first, then Files paragraphs each with Copyright and
License, and every licence named there either given in full in a stand-alone
License paragraph or one of Debian's common licences. Exits 1 with the
reasons where it is not."""
import os
import re
import sys

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def paragraphs(text):
    block = []
    for line in text.split("\n"):
        if line.strip() == "":
            if block:
                yield block
            block = []
        else:
            block.append(line)
    if block:
        yield block


def fields(block, problems):
    found = {}
    name = None
    for line in block:
        if line[0] in " \t":
            if name is None:
                problems.append(f"a continuation line before any field: {line!r}")
                continue
            found[name] += "\n" + line[1:]
            continue
        match = re.match(r"^([!-9;-~][!-9;-~]*):(.*)$", line)
        if not match:
            problems.append(f"not a field: {line!r}")
            continue
        name = match.group(1)
        if name in found:
            problems.append(f"{name} twice in one paragraph")
        found[name] = match.group(2).strip()
    return found


def main(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    problems = []
    blocks = [fields(b, problems) for b in paragraphs(text)]
    if not blocks or blocks[0].get("Format") != FORMAT:
        problems.append("the first paragraph must give Format: " + FORMAT)
    named, given = set(), set()
    files_seen = False
    for block in blocks[1:]:
        if "Files" in block:
            files_seen = True
            for needed in ("Copyright", "License"):
                if not block.get(needed, "").strip():
                    problems.append(f"Files: {block['Files']} has no {needed}")
            short, _, full = block.get("License", "").partition("\n")
            if not full.strip():
                named.add(short.strip())
        elif "License" in block:
            short, _, full = block["License"].partition("\n")
            if not full.strip():
                problems.append(f"License: {short} stands alone without its text")
            given.add(short.strip())
        else:
            problems.append(f"a paragraph that is neither Files nor License: {sorted(block)}")
    if not files_seen:
        problems.append("no Files paragraph")
    common = set(os.listdir("/usr/share/common-licenses")) if os.path.isdir("/usr/share/common-licenses") else set()
    for short in sorted(named - given - common):
        problems.append(f"License: {short} is neither given in full nor a common licence")
    for problem in problems:
        print(f"{path}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
