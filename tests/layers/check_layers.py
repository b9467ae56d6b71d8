#!/usr/bin/env python3
"""The folders' rules, held from allowed_edges.txt ("folder NAME [as NAMESPACE]" lines and one
"FROM -> TO" line per folder-to-folder edge):

- every #include "..." of a source follows an allowed edge; a test, a fuzzer or a fake
  (FOLDER/testing/) may include its own folder, the folders below it (those its edges reach)
  and their testing/ folders, never a folder above; an "exception FILE -> FOLDER" line lets one
  test file reach further, with its reason beside it;
- no source that is not test code includes a testing/ folder;
- every allowed edge is used by an include of a source that is not test code;
- a source's outermost named namespace is its folder's (a block of forward declarations of
  another folder's classes aside);
- the CMake libraries of the folders link only along allowed edges, and their test programs
  and fakes only downward.

Fails naming the file and line of each fault."""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = ('.h', '.cpp')
# The tests and benchmarks are held by no edge.
SKIPPED_FOLDERS = ('tests', 'bench', 'build')
# Generated into the build tree, not a folder of the source tree.
GENERATED = ('program/version.h',)


def folder_of(path, folders):
    """The longest folder in folders that holds path (platform/linux before platform)."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + '/'):
            if best is None or len(folder) > len(best):
                best = folder
    return best


class Rules:
    def __init__(self, path):
        self.path = path
        self.namespaces = {}  # folder -> its namespace
        self.edges = {}  # (from, to) -> line number
        self.exceptions = {}  # (file, folder) -> line number
        with open(path, encoding='utf-8') as rules:
            for number, line in enumerate(rules, 1):
                line = line.split('#', 1)[0].strip()
                if not line:
                    continue
                words = line.split()
                if words[0] == 'folder' and len(words) in (2, 4) and (
                        len(words) == 2 or words[2] == 'as'):
                    folder = words[1]
                    self.namespaces[folder] = words[3] if len(words) == 4 else folder
                    continue
                if words[0] == 'exception':
                    parts = [part.strip() for part in line[len('exception'):].split('->')]
                    if len(parts) != 2 or not all(parts):
                        sys.exit(f'{path}:{number}: expected "exception FILE -> FOLDER"')
                    self.exceptions[(parts[0], parts[1])] = number
                    continue
                parts = [part.strip() for part in line.split('->')]
                if len(parts) != 2 or not all(parts):
                    sys.exit(f'{path}:{number}: expected "folder NAME [as NAMESPACE]", '
                             f'"FROM -> TO" or "exception FILE -> FOLDER", got {line!r}')
                self.edges[(parts[0], parts[1])] = number
        for start, end in self.edges:
            for folder in (start, end):
                if folder not in self.namespaces:
                    sys.exit(f'{path}: the edge {start} -> {end} names {folder}, no folder line')
        self.below = {folder: self._reach(folder) for folder in self.namespaces}

    def _reach(self, folder):
        seen, todo = set(), [folder]
        while todo:
            current = todo.pop()
            for start, end in self.edges:
                if start == current and end not in seen:
                    seen.add(end)
                    todo.append(end)
        return seen

    @property
    def folders(self):
        return self.namespaces.keys()


def is_test_source(relative):
    name = os.path.basename(relative)
    return (name.endswith('_test.cpp') or name.endswith('_fuzz.cpp')
            or '/testing/' in '/' + relative)


def sources(root):
    for directory, subdirectories, files in os.walk(root):
        relative_dir = os.path.relpath(directory, root)
        if relative_dir == '.':
            subdirectories[:] = [d for d in subdirectories
                                 if not d.startswith('.') and not d.startswith(SKIPPED_FOLDERS)]
        subdirectories.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.normpath(os.path.join(relative_dir, name))


def include_faults(root, rules, used_edges):
    found = []
    for relative in sources(root):
        source_folder = folder_of(relative, rules.folders)
        test_code = is_test_source(relative)
        with open(os.path.join(root, relative), encoding='utf-8') as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                target_folder = folder_of(included, rules.folders)
                place = f'{relative}:{number}:'
                if source_folder is None:
                    found.append(f'{place} {relative} is in no folder of the rules')
                    continue
                if target_folder is None:
                    if not included.startswith(GENERATED):
                        found.append(f'{place} "{included}" is in no folder')
                    continue
                if '/testing/' in '/' + included and not test_code:
                    found.append(f'{place} "{included}" is test code, included by a source '
                                 'that is not')
                    continue
                if target_folder == source_folder:
                    continue
                if test_code:
                    if target_folder in rules.below[source_folder]:
                        continue
                    if (relative, target_folder) in rules.exceptions:
                        continue
                    found.append(f'{place} {source_folder} -> {target_folder} ("{included}") '
                                 f'reaches above {source_folder}, which its test code may not')
                    continue
                if (source_folder, target_folder) not in rules.edges:
                    found.append(f'{place} {source_folder} -> {target_folder} ("{included}") '
                                 'is not an allowed edge')
                    continue
                used_edges.add((source_folder, target_folder))
    return found


NAMESPACE_OPEN = re.compile(r'^namespace ([A-Za-z_][\w:]*) \{\s*$')
NAMESPACE_CLOSE = re.compile(r'^\}  // namespace\b')
ANONYMOUS_OPEN = re.compile(r'^namespace \{\s*$')
FORWARD_DECLARATION = re.compile(r'^(class|struct) \w+;$')


def namespace_faults(root, rules):
    found = []
    for relative in sources(root):
        folder = folder_of(relative, rules.folders)
        if folder is None:
            continue  # named by the include check
        wanted = rules.namespaces[folder]
        with open(os.path.join(root, relative), encoding='utf-8') as source:
            lines = source.read().split('\n')
        depth = 0
        for index, line in enumerate(lines):
            if NAMESPACE_CLOSE.match(line):
                depth = max(depth - 1, 0)
                continue
            if ANONYMOUS_OPEN.match(line):
                depth += 1
                continue
            match = NAMESPACE_OPEN.match(line)
            if not match:
                continue
            depth += 1
            if depth > 1:
                continue  # nested in the folder's own namespace
            outermost = match.group(1).split('::')[0]
            if outermost == wanted:
                continue
            closing = f'}}  // namespace {match.group(1)}'
            body = []
            for later in lines[index + 1:]:
                if later.strip() == closing:
                    break
                body.append(later.strip())
            declarations = [text for text in body if text and not text.startswith('//')]
            if declarations and all(FORWARD_DECLARATION.match(text) for text in declarations):
                continue
            found.append(f'{relative}:{index + 1}: namespace {match.group(1)} is not {folder}\'s '
                         f'namespace {wanted}')
    return found


TARGET_CALL = re.compile(
    r'\b(add_folder_library|add_testing_library|add_unit_tests|add_program_directory|'
    r'add_library|add_executable|add_fuzzer|target_link_libraries)\(([^)]*)\)', re.S)
KEYWORDS = {'PUBLIC', 'PRIVATE', 'INTERFACE', 'LINK', 'SOURCES', 'EXCLUDE', 'FOLDER', 'STATIC'}


def library_folder(name, rules):
    """The folder a library of ours holds, and whether it is test code; None for another's."""
    for folder in rules.folders:
        base = folder.replace('/', '_')
        if name in (base, base + '_logic'):
            return folder, False
        if name == base + '_testing':
            return folder, True
    if name == 'allocation_counter':
        return 'core', True
    return None


def link_faults(root, rules):
    found = []
    for directory, subdirectories, files in os.walk(root):
        relative_dir = os.path.relpath(directory, root)
        if relative_dir == '.':
            subdirectories[:] = [d for d in subdirectories
                                 if not d.startswith('.') and not d.startswith(SKIPPED_FOLDERS)]
        if 'CMakeLists.txt' not in files or relative_dir == '.':
            continue
        folder = folder_of(relative_dir, rules.folders)
        if folder is None:
            continue
        path = os.path.join(directory, 'CMakeLists.txt')
        with open(path, encoding='utf-8') as cmake:
            text = cmake.read()
        text = re.sub(r'#[^\n]*', '', text)
        targets = {}  # a target of this file -> whether it is test code
        for match in TARGET_CALL.finditer(text):
            command, arguments = match.group(1), match.group(2).split()
            if not arguments:
                continue
            number = text.count('\n', 0, match.start()) + 1
            name = arguments[0]
            if command == 'add_program_directory':
                targets[name + '_logic'] = False
                targets[name] = False
                targets[name + '_tests'] = True
            elif command in ('add_folder_library', 'add_library'):
                owned = library_folder(name, rules)
                targets[name] = owned[1] if owned else False
            elif command in ('add_testing_library', 'add_unit_tests', 'add_fuzzer',
                             'add_executable'):
                targets[name] = True
            if command in ('add_folder_library', 'add_testing_library', 'add_unit_tests',
                           'add_program_directory', 'add_fuzzer', 'target_link_libraries'):
                test_code = targets.get(name, True)
                if command == 'add_program_directory':
                    test_code = False
                links = [word for word in arguments[1:] if word not in KEYWORDS]
                if command == 'add_fuzzer':
                    links = links[1:]  # the fuzzer's source
                for linked in links:
                    owner = library_folder(linked, rules)
                    if owner is None:
                        continue
                    linked_folder, linked_is_test = owner
                    place = f'{os.path.relpath(path, root)}:{number}:'
                    if linked_folder == folder:
                        if linked_is_test and not test_code:
                            found.append(f'{place} {name} links the fakes {linked}')
                        continue
                    if test_code:
                        if linked_folder in rules.below[folder] or (
                                os.path.relpath(path, root), linked_folder) in rules.exceptions:
                            continue
                        found.append(f'{place} {name} links {linked} ({linked_folder}), above '
                                     f'{folder}')
                    elif linked_is_test:
                        found.append(f'{place} {name} links the fakes {linked}')
                    elif (folder, linked_folder) not in rules.edges:
                        found.append(f'{place} {name} links {linked}: {folder} -> '
                                     f'{linked_folder} is not an allowed edge')
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(HERE))
    rules_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, 'allowed_edges.txt')
    rules = Rules(rules_path)
    used_edges = set()
    found = include_faults(root, rules, used_edges)
    for (start, end), number in sorted(rules.edges.items(), key=lambda item: item[1]):
        if (start, end) not in used_edges:
            found.append(f'{rules_path}:{number}: the edge {start} -> {end} is used by no include')
    found += namespace_faults(root, rules)
    found += link_faults(root, rules)
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} fault(s) against the rules of {rules_path}')
        return 1
    print(f'layers: every include and link follows the {len(rules.edges)} allowed edges, every '
          'edge is used, every namespace is its folder\'s')
    return 0


if __name__ == '__main__':
    sys.exit(main())
