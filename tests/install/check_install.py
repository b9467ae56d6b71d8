#!/usr/bin/env python3
"""Installs the build into a temporary prefix and checks what lands there: the programs run,
and both manual pages render from the install tree without a single warning. A second install
with --strip gives programs without symbols or debugging sections that still run.

Usage: check_install.py BUILD_DIR. Skipped (tests/skipping.py) when neither man nor mandoc is
there.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from skipping import skipped  # noqa: E402
from elf_sections import is_stripped  # noqa: E402

EXPECTED_FILES = {
    "bin/tcmon",
    "bin/adcview",
    "share/man/man1/tcmon.1",
    "share/man/man1/adcview.1",
    "share/doc/tcmon/README.md",
    "share/tcmon/tcmon.rules.yml",
    "share/tcmon/alarm-mail.conf",
    "share/doc/tcmon/LICENSE",
    "etc/tcmon/tcmon.toml",
}

# A line each page's synopsis must render to, so an empty or broken page cannot pass.
SYNOPSIS = {"tcmon": "tcmon [--board=BOARD]", "adcview": "adcview [--board=BOARD]"}


def installed_files(prefix):
    found = set()
    for folder, _, names in os.walk(prefix):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), prefix))
    return found


def render_warnings(page):
    """Every warning man and mandoc give for page, and the page as man renders it."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MANPAGER="cat", PAGER="cat")
    warnings = []
    text = ""
    if shutil.which("man"):
        done = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page],
                              capture_output=True, text=True, env=env, timeout=60)
        if done.returncode != 0:
            warnings.append(f"man exited {done.returncode}")
        warnings += [f"man: {line}" for line in done.stderr.splitlines()]
        text = done.stdout
    if shutil.which("mandoc"):
        done = subprocess.run(["mandoc", "-Tlint", "-W", "style", page],
                              capture_output=True, text=True, env=env, timeout=60)
        warnings += [f"mandoc: {line}" for line in (done.stdout + done.stderr).splitlines()]
        if not text:
            text = subprocess.run(["mandoc", "-Tutf8", page], capture_output=True, text=True,
                                  env=env, timeout=60).stdout
    return warnings, text


def main():
    build_dir = sys.argv[1]
    if not shutil.which("man") and not shutil.which("mandoc"):
        return skipped("neither man nor mandoc is installed (apt-get install man-db)")
    failures = []
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run([os.environ.get("CMAKE_COMMAND", "cmake"), "--install", build_dir, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        found = installed_files(prefix)
        if found != EXPECTED_FILES:
            failures.append(f"missing {sorted(EXPECTED_FILES - found)}, "
                            f"unexpected {sorted(found - EXPECTED_FILES)}")
        for program in ("tcmon", "adcview"):
            version = subprocess.run([os.path.join(prefix, "bin", program), "--version"],
                                     capture_output=True, text=True, timeout=30)
            if version.returncode != 0 or not version.stdout.startswith(program + " "):
                failures.append(f"installed {program} --version gave {version!r}")
            page = os.path.join(prefix, "share/man/man1", program + ".1")
            if not os.path.exists(page):
                continue
            warnings, text = render_warnings(page)
            failures += [f"{program}.1: {warning}" for warning in warnings]
            if SYNOPSIS[program] not in " ".join(text.split()):
                failures.append(f"{program}.1 does not render its synopsis")
        for program in ("tcmon", "adcview"):
            if is_stripped(os.path.join(prefix, "bin", program)):
                failures.append(f"{program} is stripped by a plain install")
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run([os.environ.get("CMAKE_COMMAND", "cmake"), "--install", build_dir,
                        "--prefix", prefix, "--strip"], check=True, stdout=subprocess.DEVNULL)
        for program in ("tcmon", "adcview"):
            path = os.path.join(prefix, "bin", program)
            if not is_stripped(path):
                failures.append(f"{program} keeps symbols after cmake --install --strip")
            version = subprocess.run([path, "--version"], capture_output=True, text=True,
                                     timeout=30)
            if version.returncode != 0 or not version.stdout.startswith(program + " "):
                failures.append(f"stripped {program} --version gave {version!r}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("installed files, programs and both manual pages are as they should be")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
