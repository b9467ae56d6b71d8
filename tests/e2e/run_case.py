"""Runs one end-to-end case (module.Class.test_name) as CTest's entry for it: exit 0 when it
passed, 1 when it failed, and the skip code (tests/skipping.py) when it was skipped."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from skipping import skipped  # noqa: E402


def main(case):
    suite = unittest.defaultTestLoader.loadTestsFromName(case)
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun == 0:
        print(f"FAILED: no test named {case}")
        return 1
    if result.skipped:
        return skipped("; ".join(reason for _, reason in result.skipped))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
