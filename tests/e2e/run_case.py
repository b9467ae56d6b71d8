"""Runs one end-to-end case (module.Class.test_name) as python -m unittest -v does, and exits
77 when it was skipped (a package it needs is missing, or it needs root), so that CTest shows
it as SKIPPED rather than passed."""

import sys
import unittest

SKIPPED = 77


def main(case):
    suite = unittest.defaultTestLoader.loadTestsFromName(case)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun > 0 and len(result.skipped) == result.testsRun:
        print("SKIPPED:", "; ".join(reason for _, reason in result.skipped))
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
