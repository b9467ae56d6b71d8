#!/usr/bin/env python3
"""The layer check itself: quiet on a tree that keeps the rules, and naming the file and line of
each fault: an upward include, from code or from a test; an edge no include uses; a namespace
that is not the folder's; a CMake link the rules do not allow."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_layers.py')
RULES = ('folder core\nfolder platform/linux as linux_platform\nfolder tcmon\n'
         'platform/linux -> core\ntcmon -> platform/linux\n'
         'exception tcmon/odd_test.cpp -> core\n')
# A tree that keeps the rules: every edge used, each folder in its namespace.
KEPT = {
    'core/clock.h': '#pragma once\nnamespace core {\n}  // namespace core\n',
    'core/testing/fake_clock.h': '#include "core/clock.h"\nnamespace core::testing {\n'
                                 '}  // namespace core::testing\n',
    'platform/linux/real_clock.h': '#include "core/clock.h"\nnamespace linux_platform {\n'
                                   'namespace {\n}  // namespace\n}  // namespace linux_platform\n',
    'tcmon/main.cpp': '#include "platform/linux/real_clock.h"\nint main() {}\n',
    # A test reaches every folder below its own, and their fakes.
    'tcmon/pass_test.cpp': '#include "core/testing/fake_clock.h"\nnamespace tcmon {\n'
                           '}  // namespace tcmon\n',
}


class CheckLayers(unittest.TestCase):
    def run_check(self, changes):
        files = dict(KEPT, **changes)
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                if text is None:
                    continue
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), 'w', encoding='utf-8') as out:
                    out.write(text)
            rules = os.path.join(root, 'rules.txt')
            with open(rules, 'w', encoding='utf-8') as out:
                out.write(RULES)
            return subprocess.run([sys.executable, CHECK, root, rules],
                                  capture_output=True, text=True, check=False)

    def test_a_tree_that_keeps_the_rules_passes(self):
        result = self.run_check({})
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_fault_fails_naming_its_place(self):
        cases = [
            ('an upward include',
             {'core/clock.cpp': '// the clock\n#include "tcmon/scan_pass.h"\n'},
             'core/clock.cpp:2: core -> tcmon ("tcmon/scan_pass.h") is not an allowed edge'),
            ('an include along no edge, though downward',
             {'tcmon/pass.cpp': '#include "core/clock.h"\n'},
             'tcmon/pass.cpp:1: tcmon -> core ("core/clock.h") is not an allowed edge'),
            ('an upward include in a test',
             {'core/clock_test.cpp': '#include "tcmon/scan_pass.h"\n'},
             'core/clock_test.cpp:1: core -> tcmon ("tcmon/scan_pass.h") reaches above core'),
            ('an upward include in a fake',
             {'core/testing/fake.h': '#include "platform/linux/real_clock.h"\n'},
             'core/testing/fake.h:1: core -> platform/linux'),
            ('a fake included by code that is not a test',
             {'platform/linux/real_clock.cpp': '#include "core/testing/fake_clock.h"\n'},
             'platform/linux/real_clock.cpp:1: "core/testing/fake_clock.h" is test code'),
            ('a source in no folder',
             {'gadget/thing.cpp': '#include "core/clock.h"\n'},
             'gadget/thing.cpp:1: gadget/thing.cpp is in no folder of the rules'),
            ('an edge no include uses',
             {'tcmon/main.cpp': 'int main() {}\n'},
             'rules.txt:5: the edge tcmon -> platform/linux is used by no include'),
            ('a namespace that is not the folder\'s',
             {'platform/linux/real_clock.h': '#include "core/clock.h"\n'
                                             'namespace platform {\n}  // namespace platform\n'},
             'platform/linux/real_clock.h:2: namespace platform is not platform/linux\'s '
             'namespace linux_platform'),
            ('a CMake link along no edge',
             {'core/CMakeLists.txt': 'add_folder_library(core PUBLIC tcmon_logic)\n'},
             'core/CMakeLists.txt:1: core links tcmon_logic: core -> tcmon is not an allowed '
             'edge'),
            ('a test program linking upward',
             {'core/CMakeLists.txt': 'add_unit_tests(core_tests SOURCES a LINK core '
                                     'platform_linux)\n'},
             'core/CMakeLists.txt:1: core_tests links platform_linux (platform/linux), above '
             'core'),
        ]
        for name, changes, fault in cases:
            with self.subTest(name):
                result = self.run_check(changes)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(fault, result.stdout)

    def test_what_the_rules_allow_passes(self):
        cases = [
            ('forward declarations of another folder\'s classes',
             {'tcmon/pass.h': '#pragma once\nnamespace core {\nclass Clock;\n}  // namespace core'
                              '\nnamespace tcmon {\n}  // namespace tcmon\n'}),
            ('a namespace nested in the folder\'s own',
             {'core/clock.h': 'namespace core {\nnamespace detail {\n}  // namespace detail\n'
                              '}  // namespace core\n'}),
            ('a test file given an exception',
             {'tcmon/odd_test.cpp': '#include "core/clock.h"\n'}),
            ('a test program linking downward',
             {'tcmon/CMakeLists.txt': 'add_program_directory(tcmon PUBLIC platform_linux)\n'
                                      'target_link_libraries(tcmon_tests PRIVATE core_testing)\n'}),
        ]
        for name, changes in cases:
            with self.subTest(name):
                result = self.run_check(changes)
                self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == '__main__':
    unittest.main()
