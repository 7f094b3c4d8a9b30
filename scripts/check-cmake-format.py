#!/usr/bin/env python3
"""Checks the layout of the project's CMake files, which clang-format does not
read: no tabs or trailing blanks, lines of at most 100 characters, comments
as "# text", commands indented by four spaces a block (if, foreach, function,
macro, while) and their continuation lines further in than the command.
Prints FILE:LINE: what, and exits 1 on any finding."""
import os
import re
import sys

OPEN = {"if", "foreach", "function", "macro", "while", "block"}
CLOSE = {"endif", "endforeach", "endfunction", "endmacro", "endwhile", "endblock"}
MIDDLE = {"else", "elseif"}
COMMAND = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)\s*\(")


def check(path):
    findings = []
    depth = 0
    open_parens = 0
    command_indent = 0
    in_bracket = False
    in_string = False
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines, 1):
        def say(what):
            findings.append("%s:%d: %s" % (path, number, what))

        if "\t" in line:
            say("a tab")
        if line != line.rstrip():
            say("trailing blanks")
        if len(line) > 100:
            say("longer than 100 characters")
        stripped = line.strip()
        indent = len(line) - len(line.lstrip(" "))
        if in_bracket:
            if "]]" in line or "]=]" in line:
                in_bracket = False
            continue
        if not stripped:
            continue
        if in_string:  # a quoted argument over several lines: its own text
            if len(re.findall(r'(?<!\\)"', line)) % 2 == 1:
                in_string = False
                rest = line[line.rindex('"') + 1:]
                open_parens = max(open_parens + rest.count("(") - rest.count(")"), 0)
            continue
        if open_parens > 0:
            if indent <= command_indent:
                say("a continuation line not further in than its command")
        elif stripped.startswith("#"):
            if not re.match(r"^#( |$|!)", stripped) and not stripped.startswith("#["):
                say('a comment without a blank after "#"')
            if indent != 4 * depth:
                say("a comment indented %d, its block %d" % (indent, 4 * depth))
        else:
            match = COMMAND.match(stripped)
            name = match.group(1).lower() if match else ""
            if name in CLOSE or name in MIDDLE:
                depth = max(depth - 1, 0)
            if indent != 4 * depth:
                say("a command indented %d, its block %d" % (indent, 4 * depth))
            if name in OPEN or name in MIDDLE:
                depth += 1
            command_indent = indent
        if len(re.findall(r'(?<!\\)"', line)) % 2 == 1:
            in_string = True
        code = re.sub(r'"([^"\\]|\\.)*"', '""', stripped.split(" #")[0])
        if code.startswith("#"):
            code = ""
        if "[[" in code and "]]" not in code:
            in_bracket = True
        open_parens += code.count("(") - code.count(")")
        open_parens = max(open_parens, 0)
    return findings


def cmake_files(root):
    """The project's CMake files, found in the source tree itself (a tarball
    or a machine without git has no index): every CMakeLists.txt and *.cmake
    outside the build folders and hidden folders."""
    found = []
    for folder, subfolders, names in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders
                               if not d.startswith((".", "build")) and not os.path.isfile(
                                   os.path.join(folder, d, "CMakeCache.txt")))
        found += [os.path.relpath(os.path.join(folder, n), root) for n in sorted(names)
                  if n == "CMakeLists.txt" or n.endswith(".cmake")]
    return found


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    os.chdir(root)
    files = cmake_files(".")
    findings = [f for path in files for f in check(path)]
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
