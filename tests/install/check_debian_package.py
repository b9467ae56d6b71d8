#!/usr/bin/env python3
"""Builds the Debian package with CPack into a temporary folder, checks its contents and
control fields, runs its maintainer script on an unpacked copy (never on this machine), and runs
lintian on it: any error or hardening tag fails, other tags are listed. The programs must be
stripped and built with every hardening flag that dpkg-buildflags gives.

Usage: check_debian_package.py BUILD_DIR. Skipped (tests/skipping.py) without dpkg-deb,
lintian or systemd-sysusers.
"""
import glob
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from skipping import skipped  # noqa: E402
from elf_sections import is_stripped  # noqa: E402

EXPECTED_FILES = {
    "usr/bin/tcmon",
    "usr/bin/adcview",
    "usr/share/man/man1/tcmon.1.gz",
    "usr/share/man/man1/adcview.1.gz",
    "usr/share/doc/tcmon/README.md",
    "usr/share/tcmon/tcmon.rules.yml",
    "usr/share/tcmon/alarm-mail.conf",
    "usr/share/doc/tcmon/copyright",
    "usr/share/doc/tcmon/changelog.gz",
    "usr/lib/systemd/system/tcmon.service",
    "usr/lib/sysusers.d/tcmon.conf",
    "etc/default/tcmon",
    "etc/logrotate.d/tcmon",
    "etc/tcmon/tcmon.toml",
}
CONFFILES = ["/etc/default/tcmon", "/etc/logrotate.d/tcmon", "/etc/tcmon/tcmon.toml"]


def hardening_flags(variable):
    """The flags dpkg-buildflags adds to variable for hardening=+all over hardening=-all."""
    def flags(setting):
        env = dict(os.environ, DEB_BUILD_MAINT_OPTIONS=f"hardening={setting}")
        return subprocess.run(["dpkg-buildflags", "--get", variable], capture_output=True,
                              text=True, env=env, check=True).stdout.split()
    without = set(flags("-all"))
    return [flag for flag in flags("+all") if flag not in without]


def missing_hardening(build_dir):
    """Hardening flags of dpkg-buildflags that tcmon's compile or link command lacks."""
    missing = []
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        commands = json.load(f)
    main = [c["command"] for c in commands if c["file"].endswith("/tcmon/main.cpp")]
    compile_words = main[0].split() if main else []
    for flag in hardening_flags("CXXFLAGS") + hardening_flags("CPPFLAGS"):
        if flag not in compile_words:
            missing.append(f"compile: {flag}")
    # The link command's flags, where the build is Ninja's (the README's and CI's).
    ninja = os.path.join(build_dir, "build.ninja")
    if os.path.exists(ninja):
        link_words = []
        with open(ninja) as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines):
            if line.startswith("build tcmon/tcmon:"):
                for detail in lines[number + 1:]:
                    if not detail.startswith("  "):
                        break
                    if detail.strip().startswith("LINK_FLAGS ="):
                        link_words = detail.split("=", 1)[1].split()
        for flag in hardening_flags("LDFLAGS"):
            if flag not in link_words:
                missing.append(f"link: {flag}")
    return missing


def run_postinst(package, root):
    """The package's postinst configure on the unpacked tree at root (DPKG_ROOT), as dpkg runs
    it for a chroot: it must create the service's user there, and only there."""
    control = os.path.join(root, "DEBIAN")
    subprocess.run(["dpkg-deb", "-e", package, control], check=True)
    env = dict(os.environ, DPKG_ROOT=root, DPKG_MAINTSCRIPT_NAME="postinst")
    return subprocess.run([os.path.join(control, "postinst"), "configure", ""],
                          capture_output=True, text=True, env=env, timeout=60)


def main():
    build_dir = sys.argv[1]
    cpack = os.environ.get("CPACK_COMMAND", "cpack")
    missing = [tool for tool in (cpack, "dpkg-deb", "dpkg-shlibdeps", "dpkg-buildflags",
                                 "lintian", "systemd-sysusers") if not shutil.which(tool)]
    if missing:
        return skipped(f"{', '.join(missing)} not installed "
                       "(apt-get install dpkg-dev lintian systemd)")
    hardened = os.environ.get("TCMON_HARDENED") == "1"
    if not hardened:
        print("this build is not hardened (sanitizers, fuzzers or TCMON_HARDENING=OFF): "
              "its hardening is not checked")
    failures = [f"not built with the hardening flag {flag}" for flag in
                (missing_hardening(build_dir) if hardened else [])]
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([cpack, "-G", "DEB", "--config",
                        os.path.join(build_dir, "CPackConfig.cmake"), "-B", out],
                       check=True, stdout=subprocess.DEVNULL)
        packages = glob.glob(os.path.join(out, "*.deb"))
        if len(packages) != 1:
            print("FAIL: expected one package, found", packages)
            return 1
        package = packages[0]
        print(f"{os.path.basename(package)}: {os.path.getsize(package)} bytes")

        unpacked = os.path.join(out, "root")
        subprocess.run(["dpkg-deb", "-x", package, unpacked], check=True)
        found = set()
        for folder, _, names in os.walk(unpacked):
            for name in names:
                found.add(os.path.relpath(os.path.join(folder, name), unpacked))
        if found != EXPECTED_FILES:
            failures.append(f"missing {sorted(EXPECTED_FILES - found)}, "
                            f"unexpected {sorted(found - EXPECTED_FILES)}")
        for path in sorted(found):
            full = os.path.join(unpacked, path)
            if path.endswith(".gz"):
                with open(full, "rb") as f:
                    header = f.read(10)
                # gzip -n: no file name (flag bit 3) and no time stamp (bytes 4 to 7).
                if header[3] & 0x08 or header[4:8] != b"\0\0\0\0":
                    failures.append(f"{path} keeps a name or time stamp (not gzip -n)")
                gzip.decompress(open(full, "rb").read())
            if os.stat(full).st_mode & 0o6000:
                failures.append(f"{path} is setuid or setgid")
        # The package grants no capability: nothing in it carries security.capability.
        for path in ("usr/bin/tcmon", "usr/bin/adcview"):
            try:
                os.getxattr(os.path.join(unpacked, path), "security.capability")
                failures.append(f"{path} carries a file capability")
            except OSError:
                pass

        fields = {}
        for field in ("Package", "Maintainer", "Depends"):
            fields[field] = subprocess.run(["dpkg-deb", "-f", package, field],
                                           capture_output=True, text=True).stdout.strip()
        if fields["Package"] != "tcmon":
            failures.append(f"package name {fields['Package']!r}")
        if "<" not in fields["Maintainer"]:
            failures.append(f"maintainer field {fields['Maintainer']!r}")
        if "libncursesw6" not in fields["Depends"] or "libc6" not in fields["Depends"]:
            failures.append(f"dependencies not from shlibdeps: {fields['Depends']!r}")
        for path in ("usr/bin/tcmon", "usr/bin/adcview"):
            if not is_stripped(os.path.join(unpacked, path)):
                failures.append(f"{path} is not stripped")

        conffiles = subprocess.run(["dpkg-deb", "--ctrl-tarfile", package], capture_output=True,
                                   check=True).stdout
        listed = subprocess.run(["tar", "-xO", "./conffiles"], input=conffiles,
                                capture_output=True).stdout.decode().split()
        if listed != CONFFILES:
            failures.append(f"conffiles {listed}, not {CONFFILES}")

        # The maintainer scripts never enable or start the service (try-restart restarts
        # only a service that is running).
        control = os.path.join(out, "control")
        subprocess.run(["dpkg-deb", "-e", package, control], check=True)
        managers = {"systemctl", "deb-systemd-helper", "deb-systemd-invoke"}
        verbs = {"enable", "reenable", "unmask", "start", "restart", "--now"}
        for script in ("preinst", "postinst", "prerm", "postrm"):
            if not os.path.exists(os.path.join(control, script)):
                continue
            with open(os.path.join(control, script)) as f:
                for line in f:
                    words = set(line.split("#", 1)[0].split())
                    if words & managers and words & verbs:
                        failures.append(f"{script}: {line.strip()}")

        installed = run_postinst(package, unpacked)
        passwd = os.path.join(unpacked, "etc/passwd")
        entries = open(passwd).read().splitlines() if os.path.exists(passwd) else []
        users = [line.split(":") for line in entries if line.startswith("tcmon:")]
        if installed.returncode != 0:
            failures.append(f"postinst configure exited {installed.returncode}: "
                            f"{installed.stderr.strip()}")
        elif len(users) != 1 or users[0][5:] != ["/nonexistent", "/usr/sbin/nologin"] or \
                not 0 < int(users[0][2]) < 1000:
            failures.append(f"postinst made no system user tcmon without login: {entries}")
        else:
            print(f"postinst: {':'.join(users[0])}")

        lint = subprocess.run(["lintian", "--pedantic", "-I", "--tag-display-limit", "0",
                               package], capture_output=True, text=True, timeout=300)
        tags = [line for line in lint.stdout.splitlines()
                if line[:2] in ("E:", "W:", "I:", "P:")]
        print("lintian:", "no tags" if not tags else "")
        for line in tags:
            print("  ", line)
        failures += [f"lintian error {line}" for line in tags if line.startswith("E:")]
        if hardened:
            failures += [f"lintian {line}" for line in tags if ": hardening-" in line]
        if lint.returncode not in (0, 1) or (lint.returncode == 1 and not tags):
            failures.append(f"lintian exited {lint.returncode}: {lint.stderr.strip()}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
