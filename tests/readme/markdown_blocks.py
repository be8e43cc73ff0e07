#!/usr/bin/env python3
"""The fenced blocks of a Markdown file. As a program it prints the first block of a kind that holds a
given text, so that shell tests can run what the README says as written:
   markdown_blocks.py FILE KIND TEXT"""
import re
import sys

_fence = re.compile(r"^```(\w*)\s*$")


def blocks(path):
    """(kind, first line number, text) of every fenced block, in order."""
    found, kind, start, body = [], None, 0, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if kind is None:
                m = _fence.match(line)
                if m:
                    kind, start, body = m.group(1), number, []
            elif line.rstrip("\n") == "```":
                found.append((kind, start, "".join(body)))
                kind = None
            else:
                body.append(line)
    return found


if __name__ == "__main__":
    path, kind, text = sys.argv[1:4]
    for k, _, body in blocks(path):
        if k == kind and text in body:
            sys.stdout.write(body)
            sys.exit(0)
    sys.stderr.write(f"{path}: no {kind} block holds {text}\n")
    sys.exit(1)
