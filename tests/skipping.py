"""How a test that lacks a package ends: with SKIP_RETURN_CODE, which CTest's property of that
name shows as SKIPPED, so that a plain machine's run says what it left out. Under CI (CI=true,
as .ci/run sets it) a skip is a failure instead, so that CI never passes without the test."""
import os

SKIP_RETURN_CODE = 77


def under_ci():
    return os.environ.get("CI") == "true"


def skipped(reason):
    """Says why the test was skipped; the exit code for it."""
    if under_ci():
        print(f"FAILED: skipped under CI, where every test must run: {reason}")
        return 1
    print(f"SKIPPED: {reason}")
    return SKIP_RETURN_CODE
