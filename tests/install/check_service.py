#!/usr/bin/env python3
"""Checks the service's unit with systemd's own tools, without installing it: systemd-analyze
verify is clean on a copy whose ExecStart is the built tcmon (its manual page found in the
source tree), and systemd-analyze security --offline rates the unit 2.0 or lower (its system-call
filter is exercised under a real systemd by the vm_systemd_service test). The unit must not take
away what the program needs at start: CAP_SYS_RAWIO and ioperm for the ports, and the calls of
its privilege drop.

Usage: check_service.py SOURCE_DIR TCMON_BINARY. Skipped (tests/skipping.py) without
systemd-analyze.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from skipping import skipped  # noqa: E402

HIGHEST_EXPOSURE = 2.0

# Directives that would break the start: PrivateDevices= drops CAP_SYS_RAWIO from the bounding
# set, and PrivateUsers= leaves the capability to a user namespace where ioperm refuses it.
FORBIDDEN = ("PrivateDevices", "PrivateUsers")
# The system calls the start needs beyond the everyday ones: the ports, then the privilege drop
# (the bounding set and no new privileges by prctl, the ids, the capabilities).
START_CALLS = ("ioperm", "prctl", "setgroups", "setresgid", "setresuid", "getresuid",
               "getresgid", "capset", "capget")


def filter_calls(item, env, seen=None):
    """The system calls a SystemCallFilter= item names, its groups expanded."""
    if not item.startswith("@"):
        return {item}
    seen = set() if seen is None else seen
    if item in seen:
        return set()
    seen.add(item)
    listing = subprocess.run(["systemd-analyze", "syscall-filter", item], capture_output=True,
                             text=True, env=env, timeout=60, check=True).stdout
    calls = set()
    for line in listing.splitlines():
        word = line.strip()
        if line.startswith((" ", "\t")) and word and not word.startswith("#"):
            calls |= filter_calls(word, env, seen)
    return calls


def refused_start_calls(values, env):
    """The calls of START_CALLS that the unit's SystemCallFilter= lines leave out."""
    allowed = None
    for value in values:
        denied = value.startswith("~")
        calls = set().union(*(filter_calls(item, env) for item in value.lstrip("~").split()))
        if denied:
            allowed = (allowed if allowed is not None else set(START_CALLS)) - calls
        else:
            allowed = calls if allowed is None else allowed | calls
    return [] if allowed is None else [call for call in START_CALLS if call not in allowed]


def directives(unit_text):
    """{name: [value, ...]} of the unit's assignments, comments and sections left out."""
    found = {}
    for line in unit_text.splitlines():
        line = line.strip()
        if not line or line[0] in "#;[" or "=" not in line:
            continue
        name, value = line.split("=", 1)
        found.setdefault(name.strip(), []).append(value.strip())
    return found


def main():
    source_dir, tcmon = sys.argv[1], os.path.abspath(sys.argv[2])
    if not shutil.which("systemd-analyze"):
        return skipped("systemd-analyze not installed (apt-get install systemd)")
    failures = []
    unit_path = os.path.join(source_dir, "packaging/debian/tcmon.service")
    with open(unit_path) as f:
        unit = f.read()

    found = directives(unit)
    for name in FORBIDDEN:
        if name in found and found[name] not in (["no"], ["false"], [""]):
            failures.append(f"the unit sets {name}={found[name]}")
    refused = refused_start_calls(found.get("SystemCallFilter", []), os.environ)
    if refused:
        failures.append(f"SystemCallFilter= refuses what the start needs: {refused}")
    exec_start = found.get("ExecStart", [""])[0].split()
    if not exec_start or exec_start[0] != "/usr/bin/tcmon":
        failures.append(f"ExecStart is not the packaged /usr/bin/tcmon: {exec_start}")

    with tempfile.TemporaryDirectory() as folder:
        # The copy: ExecStart at the built binary, its name and folder as the package has them.
        copy = os.path.join(folder, "tcmon.service")
        with open(copy, "w") as f:
            f.write(re.sub(r"^ExecStart=/usr/bin/tcmon", f"ExecStart={tcmon}", unit,
                           flags=re.MULTILINE))
        pages = os.path.join(folder, "man", "man1")
        os.makedirs(pages)
        shutil.copy(os.path.join(source_dir, "man/tcmon.1"), pages)
        env = dict(os.environ, MANPATH=os.path.join(folder, "man"), SYSTEMD_LOG_COLOR="0")

        verify = subprocess.run(["systemd-analyze", "verify", copy], capture_output=True,
                                text=True, env=env, timeout=120)
        said = (verify.stdout + verify.stderr).strip()
        print(f"systemd-analyze verify: exit {verify.returncode}" + (f"\n{said}" if said else
                                                                    ", nothing said"))
        if verify.returncode != 0 or said:
            failures.append("systemd-analyze verify is not clean")

        security = subprocess.run(["systemd-analyze", "security", "--offline=yes", copy],
                                  capture_output=True, text=True, env=env, timeout=120)
        rating = re.search(r"Overall exposure level for tcmon\.service: (\d+\.\d+)",
                           security.stdout)
        if rating is None:
            failures.append(f"systemd-analyze security gave no rating: {security.stderr}")
        else:
            print(f"systemd-analyze security --offline=yes: {rating.group(1)}")
            for line in security.stdout.splitlines():
                if line.startswith("✗"):
                    print("  ", " ".join(line.split()))
            if float(rating.group(1)) > HIGHEST_EXPOSURE:
                failures.append(f"exposure {rating.group(1)} above {HIGHEST_EXPOSURE}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
