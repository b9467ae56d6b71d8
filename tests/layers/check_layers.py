#!/usr/bin/env python3
"""The folders' include rules: every #include "..." of a non-test source must follow an edge that
allowed_edges.txt holds (one "FROM -> TO" line per folder-to-folder edge). Fails naming the file,
the line and the edge for each include that does not."""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = ('.h', '.cpp')
# Test code may include what it tests from anywhere; so may the tests and benchmarks.
SKIPPED_FOLDERS = ('tests', 'bench', 'build')


def folder_of(path, folders):
    """The longest folder in folders that holds path (platform/linux before platform)."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + '/'):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def read_rules(path):
    folders, edges = set(), set()
    with open(path, encoding='utf-8') as rules:
        for number, line in enumerate(rules, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            if line.startswith('folder '):
                folders.add(line.split(None, 1)[1])
                continue
            parts = [part.strip() for part in line.split('->')]
            if len(parts) != 2 or not all(parts):
                sys.exit(f'{path}:{number}: expected "folder NAME" or "FROM -> TO", got {line!r}')
            edges.add((parts[0], parts[1]))
    for start, end in edges:
        for folder in (start, end):
            if folder not in folders:
                sys.exit(f'{path}: the edge {start} -> {end} names {folder}, no folder line')
    return folders, edges


def is_test_source(relative):
    name = os.path.basename(relative)
    return (name.endswith('_test.cpp') or name.endswith('_fuzz.cpp')
            or '/testing/' in '/' + relative)


def violations(root, folders, edges):
    found = []
    for directory, subdirectories, files in os.walk(root):
        relative_dir = os.path.relpath(directory, root)
        if relative_dir == '.':
            subdirectories[:] = [d for d in subdirectories
                                 if not d.startswith('.') and not d.startswith(SKIPPED_FOLDERS)]
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            relative = os.path.normpath(os.path.join(relative_dir, name))
            if is_test_source(relative):
                continue
            source_folder = folder_of(relative, folders)
            with open(os.path.join(root, relative), encoding='utf-8') as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    target_folder = folder_of(included, folders)
                    if source_folder is None:
                        found.append(f'{relative}:{number}: {relative} is in no folder of the rules')
                    elif target_folder is None:
                        if not included.startswith('program/version.h'):
                            found.append(f'{relative}:{number}: "{included}" is in no folder')
                    elif target_folder != source_folder and \
                            (source_folder, target_folder) not in edges:
                        found.append(f'{relative}:{number}: {source_folder} -> {target_folder} '
                                     f'("{included}") is not an allowed edge')
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(HERE))
    rules = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, 'allowed_edges.txt')
    folders, edges = read_rules(rules)
    found = violations(root, folders, edges)
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} include(s) outside the allowed edges of {rules}')
        return 1
    print(f'layers: every include follows the {len(edges)} allowed edges')
    return 0


if __name__ == '__main__':
    sys.exit(main())
