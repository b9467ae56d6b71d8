#!/usr/bin/env python3
"""The layer check itself: quiet on a tree that keeps the rules, and naming the file, the line
and the edge of an upward include."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_layers.py')
RULES = 'folder core\nfolder tcmon\ntcmon -> core\n'


class CheckLayers(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), 'w', encoding='utf-8') as out:
                    out.write(text)
            rules = os.path.join(root, 'rules.txt')
            with open(rules, 'w', encoding='utf-8') as out:
                out.write(RULES)
            return subprocess.run([sys.executable, CHECK, root, rules],
                                  capture_output=True, text=True, check=False)

    def test_a_downward_include_passes(self):
        result = self.run_check({'tcmon/main.cpp': '#include "core/clock.h"\n',
                                 'core/clock.h': '#pragma once\n'})
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_an_upward_include_fails_with_file_line_and_edge(self):
        result = self.run_check({'core/clock.cpp': '// the clock\n#include "tcmon/scan_pass.h"\n'})
        self.assertEqual(result.returncode, 1)
        self.assertIn('core/clock.cpp:2: core -> tcmon ("tcmon/scan_pass.h")', result.stdout)

    def test_tests_and_fakes_may_include_anything(self):
        result = self.run_check({'core/clock_test.cpp': '#include "tcmon/scan_pass.h"\n',
                                 'core/testing/fake.h': '#include "tcmon/scan_pass.h"\n'})
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_a_source_in_an_unknown_folder_fails(self):
        result = self.run_check({'gadget/thing.cpp': '#include "core/clock.h"\n'})
        self.assertEqual(result.returncode, 1)
        self.assertIn('gadget/thing.cpp is in no folder of the rules', result.stdout)


if __name__ == '__main__':
    unittest.main()
