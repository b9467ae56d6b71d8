"""Prints the end-to-end cases of the given test files as module.Class.test_name, one a line;
with --sanitized, without the classes that run in the plain build only.

Read with ast, without importing the files (they need the built programs to import), so that
CMake can give every case its own CTest entry at configure time.
"""

import ast
import os
import sys


def plain_build_only(class_node):
    """Whether the class says plain_build_only = True: its cases check the programs against
    other programs (Prometheus, logrotate), and run once, not again under the sanitizers."""
    for item in class_node.body:
        if (isinstance(item, ast.Assign) and len(item.targets) == 1
                and isinstance(item.targets[0], ast.Name)
                and item.targets[0].id == "plain_build_only"
                and isinstance(item.value, ast.Constant) and item.value.value is True):
            return True
    return False


def cases(path, sanitized):
    module = os.path.splitext(os.path.basename(path))[0]
    with open(path, encoding="utf-8") as source:
        tree = ast.parse(source.read(), path)
    for node in tree.body:
        if not isinstance(node, ast.ClassDef):
            continue
        if sanitized and plain_build_only(node):
            continue
        for item in node.body:
            if isinstance(item, ast.FunctionDef) and item.name.startswith("test_"):
                yield f"{module}.{node.name}.{item.name}"


if __name__ == "__main__":
    arguments = sys.argv[1:]
    sanitized = "--sanitized" in arguments  # the build under the sanitizers
    for file_path in (a for a in arguments if a != "--sanitized"):
        for case in cases(file_path, sanitized):
            print(case)
