"""A program run in its own tmux server at 80x25, for end-to-end tests of the screen."""

import os
import pwd
import shlex
import socket
import subprocess
import tempfile
import time
import unittest
import uuid

ROWS = 25
COLUMNS = 80


class TmuxSession:
    """One tmux server (own socket) with one pane that runs a command; cleaned up on close."""

    def __init__(self, command, width=COLUMNS, height=ROWS, env=None):
        self.socket = "e2e-" + uuid.uuid4().hex[:12]
        self.workdir = tempfile.mkdtemp(prefix="tcmon-e2e-")
        # Run as root, the programs go on as another user (nobody, or sudo's user): the folder
        # must be theirs to work in too.
        os.chmod(self.workdir, 0o777)
        environment = {"TERM": "screen", "LANG": "C.UTF-8"}
        environment.update(env or {})
        # Exported for the whole command line, so that every command of it (not only the first)
        # runs with them; tmux's own TERM for the pane is overridden.
        exports = " ".join(f"{k}={shlex.quote(v)}" for k, v in environment.items())
        # The exit status goes to a file: tmux can be slow to notice that a pane's program ended.
        self.status_path = os.path.join(self.workdir, "exit-status")
        script = (f"export {exports}; cd {shlex.quote(self.workdir)} && {command}; "
                  f"echo $? > {shlex.quote(self.status_path)}.new && "
                  f"mv {shlex.quote(self.status_path)}.new {shlex.quote(self.status_path)}; "
                  # The pane stays alive, so that the terminal's state after the end (the cursor,
                  # the modes) can still be read; close() ends it.
                  "exec sleep 600")
        self._tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(height),
                   "-s", "e2e", "sh -c " + shlex.quote(script))
        self._tmux("set-option", "-t", "e2e", "remain-on-exit", "on")
        self._tmux("set-option", "-g", "escape-time", "0")

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, *args], check=check,
                              capture_output=True, text=True, timeout=20)

    def rows(self):
        """The pane's visible rows, padded to full width."""
        out = self._tmux("capture-pane", "-p", "-t", "e2e").stdout.split("\n")
        lines = out[:ROWS] if len(out) >= ROWS else out + [""] * (ROWS - len(out))
        return [line.ljust(COLUMNS) for line in lines]

    def history(self):
        """Everything the pane shows and has scrolled off, as text."""
        return self._tmux("capture-pane", "-p", "-S", "-", "-t", "e2e").stdout

    def send(self, *keys):
        self._tmux("send-keys", "-t", "e2e", *keys)

    def send_text(self, text):
        self._tmux("send-keys", "-t", "e2e", "-l", text)

    def wait_until(self, predicate, timeout_s=10.0, what="the expected screen"):
        deadline = time.monotonic() + timeout_s
        while True:
            rows = self.rows()
            if predicate(rows):
                return rows
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}; screen was:\n" +
                                     "\n".join(r.rstrip() for r in rows))
            time.sleep(0.02)

    def wait_for_exit(self, timeout_s=10.0):
        """Waits for the command to end; returns its exit status (128 + N for signal N)."""
        deadline = time.monotonic() + timeout_s
        while not os.path.exists(self.status_path):
            if time.monotonic() > deadline:
                raise AssertionError("the program did not end; screen was:\n" +
                                     "\n".join(r.rstrip() for r in self.rows()))
            time.sleep(0.02)
        with open(self.status_path) as status:
            return int(status.read().strip())

    def wait_for_exit_sending(self, key, timeout_s=10.0, each_s=0.3):
        """Sends key until the command ends (a program may drop keys that come too early, as the
        final wait does during its short pause); returns the exit status."""
        deadline = time.monotonic() + timeout_s
        while True:
            self.send(key)
            try:
                return self.wait_for_exit(timeout_s=each_s)
            except AssertionError:
                if time.monotonic() > deadline:
                    raise

    def cursor_visible(self):
        """Whether the terminal in the pane shows its cursor."""
        return self._display("#{cursor_flag}") == "1"

    def cursor_row(self):
        """The row of the pane's cursor, 0 at the top."""
        return int(self._display("#{cursor_y}"))

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "e2e", "-x", str(width), "-y", str(height))

    def pane_tty(self):
        return self._display("#{pane_tty}")

    def ended(self):
        return os.path.exists(self.status_path)

    def _display(self, form):
        return self._tmux("display-message", "-p", "-t", "e2e", form).stdout.strip()

    def child_pid(self, name):
        """Pid of the process called name that runs in the pane (its terminal session)."""
        result = subprocess.run(["pgrep", "-s", str(self.pane_pid()), "-x", name],
                                capture_output=True, text=True, timeout=5)
        return int(result.stdout.split()[0])

    def pane_pid(self):
        return int(self._tmux("display-message", "-p", "-t", "e2e", "#{pane_pid}").stdout.strip())

    def close(self):
        self._tmux("kill-server", check=False)
        subprocess.run(["rm", "-rf", self.workdir], check=False)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def wait_for(condition, what, timeout_s=15.0):
    """Waits until condition() holds (a file written, a row logged, a count reached); fails,
    naming what it waited for, when it does not hold within timeout_s."""
    deadline = time.monotonic() + timeout_s
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.02)


def binary(name):
    """Path of a built program, from the environment that CTest sets."""
    path = os.environ.get(name.upper() + "_BIN")
    if not path or not os.path.exists(path):
        raise RuntimeError(f"set {name.upper()}_BIN to the built {name}")
    return path


def free_local_port():
    """A TCP port on 127.0.0.1 that nothing listens on now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def installed(path, package):
    """path, when the program there is installed; else the test is skipped, naming the Debian
    package that has it. Under CI=true, where every package is installed, a missing one fails."""
    if os.access(path, os.X_OK):
        return path
    reason = f"{path} is missing (apt-get install {package})"
    if os.environ.get("CI") == "true":
        raise AssertionError(reason)
    raise unittest.SkipTest(reason)


def nobody_ids():
    """The uid and gid of nobody, which a run started as root without sudo's ids goes on as."""
    try:
        entry = pwd.getpwnam("nobody")
        return entry.pw_uid, entry.pw_gid
    except KeyError:
        return 65534, 65534


def run_user_ids():
    """The user and group a monitor started by this test goes on as: itself, or nobody when run
    as root (the environment it is given carries no SUDO_UID)."""
    if os.geteuid() != 0:
        return os.getuid(), os.getgid()
    return nobody_ids()
