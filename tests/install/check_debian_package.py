#!/usr/bin/env python3
"""Builds the Debian package with CPack into a temporary folder, checks its contents and
control fields, and runs lintian on it: any error fails, warnings are listed.

Usage: check_debian_package.py BUILD_DIR. Exits 77 (skipped) without dpkg-deb or lintian.
"""
import glob
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77

EXPECTED_FILES = {
    "usr/bin/tcmon",
    "usr/bin/adcview",
    "usr/share/man/man1/tcmon.1.gz",
    "usr/share/man/man1/adcview.1.gz",
    "usr/share/doc/tcmon/README.md",
    "usr/share/tcmon/tcmon.rules.yml",
    "usr/share/doc/tcmon/copyright",
    "usr/share/doc/tcmon/changelog.gz",
    "etc/tcmon/tcmon.toml",
}


def main():
    build_dir = sys.argv[1]
    cpack = os.environ.get("CPACK_COMMAND", "cpack")
    missing = [tool for tool in (cpack, "dpkg-deb", "dpkg-shlibdeps", "lintian")
               if not shutil.which(tool)]
    if missing:
        print(f"SKIPPED: {', '.join(missing)} not installed (apt-get install dpkg-dev lintian)")
        return SKIPPED
    failures = []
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
        # The example set-up file is a conffile: a lab's edits survive an upgrade.
        listing = subprocess.run(["dpkg-deb", "-I", package, "conffiles"], capture_output=True,
                                 text=True).stdout.split()
        if listing != ["/etc/tcmon/tcmon.toml"]:
            failures.append(f"conffiles {listing!r}")
        for scripts in ("postinst", "preinst"):
            listing = subprocess.run(["dpkg-deb", "-I", package], capture_output=True,
                                     text=True).stdout
            if scripts in listing:
                failures.append(f"the package has a {scripts} script")

        lint = subprocess.run(["lintian", "--tag-display-limit", "0", package],
                              capture_output=True, text=True, timeout=300)
        tags = [line for line in lint.stdout.splitlines() if line[:2] in ("E:", "W:", "I:")]
        print("lintian:", "no tags" if not tags else "")
        for line in tags:
            print("  ", line)
        failures += [f"lintian error {line}" for line in tags if line.startswith("E:")]
        if lint.returncode not in (0, 1) or (lint.returncode == 1 and not tags):
            failures.append(f"lintian exited {lint.returncode}: {lint.stderr.strip()}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
