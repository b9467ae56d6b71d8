"""Prints the end-to-end cases of the given test files as module.Class.test_name, one a line.

Read with ast, without importing the files (they need the built programs to import), so that
CMake can give every case its own CTest entry at configure time.
"""

import ast
import os
import sys


def cases(path):
    module = os.path.splitext(os.path.basename(path))[0]
    with open(path, encoding="utf-8") as source:
        tree = ast.parse(source.read(), path)
    for node in tree.body:
        if not isinstance(node, ast.ClassDef):
            continue
        for item in node.body:
            if isinstance(item, ast.FunctionDef) and item.name.startswith("test_"):
                yield f"{module}.{node.name}.{item.name}"


if __name__ == "__main__":
    for file_path in sys.argv[1:]:
        for case in cases(file_path):
            print(case)
