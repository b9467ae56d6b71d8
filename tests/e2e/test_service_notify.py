"""End-to-end tests of tcmon's messages to a service manager: a datagram socket that the test
binds and names in NOTIFY_SOCKET, as the manager does, receives the readiness, a status line and
a watchdog message after each pass, and the stop; the screen is the same as without it."""

import os
import shlex
import signal
import socket
import subprocess
import tempfile
import time
import unittest

from tmux_session import TmuxSession, binary

TCMON = binary("tcmon")
SCENE = "--board=sim:3=55032,19=55032"


class ManagerSocket:
    """A notify socket at a path (or an abstract name, "@..."), readable by the test."""

    def __init__(self, abstract=False):
        self.folder = tempfile.mkdtemp(prefix="tcmon-notify-")
        # Run as root, tcmon sends after it has given up root: the socket must be open to it.
        os.chmod(self.folder, 0o755)
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        if abstract:
            self.name = f"@tcmon-e2e-{os.getpid()}-{id(self)}"
            self.socket.bind("\0" + self.name[1:])
        else:
            self.name = os.path.join(self.folder, "notify")
            self.socket.bind(self.name)
            os.chmod(self.name, 0o777)

    def received(self, timeout_s=0.5):
        """Every datagram that arrives until none has come for timeout_s."""
        messages = []
        self.socket.settimeout(timeout_s)
        try:
            while True:
                messages.append(self.socket.recv(4096).decode())
        except socket.timeout:
            return messages

    def receive_until(self, predicate, timeout_s=20.0):
        """The datagrams that arrive until the list of them satisfies predicate."""
        messages = []
        deadline = time.monotonic() + timeout_s
        while not predicate(messages):
            left_s = deadline - time.monotonic()
            if left_s <= 0:
                raise AssertionError(f"timed out waiting for the messages; got {messages}")
            self.socket.settimeout(left_s)
            try:
                messages.append(self.socket.recv(4096).decode())
            except socket.timeout:
                pass
        return messages

    def close(self):
        self.socket.close()
        subprocess.run(["rm", "-rf", self.folder], check=False)


def one_pass(env):
    return subprocess.run([TCMON, SCENE], stdin=subprocess.DEVNULL, capture_output=True,
                          env=env, timeout=30)


class NotifySocket(unittest.TestCase):
    def setUp(self):
        self.environment = {k: v for k, v in os.environ.items()
                            if k not in ("NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID")}

    def test_one_pass_run_tells_ready_its_pass_and_stopping(self):
        without = one_pass(self.environment)
        self.assertEqual(without.returncode, 0, without.stderr)
        for abstract in (False, True):
            with self.subTest(abstract=abstract):
                manager = ManagerSocket(abstract)
                self.addCleanup(manager.close)
                env = dict(self.environment, NOTIFY_SOCKET=manager.name, WATCHDOG_USEC="30000000")
                result = one_pass(env)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(manager.received(), [
                    "READY=1", "STATUS=pass 1: 12 of 12 readings", "WATCHDOG=1", "STOPPING=1"])
                # The manager changes nothing of what the run shows.
                self.assertEqual((result.stdout, result.stderr), (without.stdout, without.stderr))

    def test_a_board_that_does_not_answer_shows_in_the_status(self):
        manager = ManagerSocket()
        self.addCleanup(manager.close)
        # The watchdog is another process's: no watchdog message.
        env = dict(self.environment, NOTIFY_SOCKET=manager.name, WATCHDOG_USEC="30000000",
                   WATCHDOG_PID="1")
        result = subprocess.run([TCMON, "--board=sim:busy=stuck"], stdin=subprocess.DEVNULL,
                                capture_output=True, env=env, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(manager.received(),
                         ["READY=1", "STATUS=pass 1: 0 of 12 readings", "STOPPING=1"])

    def test_a_counted_headless_run_tells_each_pass_before_it_ends(self):
        manager = ManagerSocket(abstract=True)
        self.addCleanup(manager.close)
        env = dict(self.environment, NOTIFY_SOCKET=manager.name, WATCHDOG_USEC="30000000")
        env.pop("TERM", None)
        result = subprocess.run([TCMON, SCENE, "--headless", "--count=2", "--output=csv"],
                                stdin=subprocess.DEVNULL, capture_output=True, env=env,
                                timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(result.stdout.splitlines()), 3, result.stdout)  # header, 2 rows
        self.assertEqual(manager.received(), [
            "READY=1", "STATUS=pass 1: 12 of 12 readings", "WATCHDOG=1",
            "STATUS=pass 2: 12 of 12 readings", "WATCHDOG=1", "STOPPING=1"])

    def test_a_screen_run_ended_by_sigterm_tells_each_pass_then_stopping(self):
        manager = ManagerSocket()
        self.addCleanup(manager.close)
        env = {"NOTIFY_SOCKET": manager.name, "WATCHDOG_USEC": "2000000"}
        with TmuxSession(" ".join(shlex.quote(a) for a in (TCMON, SCENE)), env=env) as tmux:
            tmux.wait_until(lambda rows: "Thermometer 0" in "".join(rows), what="the screen")
            # Two passes told (a pass of the settled scene takes about a second), then the end.
            messages = manager.receive_until(
                lambda got: sum(m.startswith("STATUS=") for m in got) >= 2)
            os.kill(tmux.child_pid("tcmon"), signal.SIGTERM)
            self.assertEqual(tmux.wait_for_exit(), 128 + signal.SIGTERM)
        messages += manager.received()
        self.assertEqual(messages[0], "READY=1")
        self.assertEqual(messages[-1], "STOPPING=1")
        passes = messages[1:-1]
        self.assertGreaterEqual(len(passes), 4, messages)
        self.assertEqual(len(passes) % 2, 0, messages)
        for number in range(1, len(passes) // 2 + 1):
            self.assertEqual(passes[2 * number - 2:2 * number],
                             [f"STATUS=pass {number}: 12 of 12 readings", "WATCHDOG=1"])


if __name__ == "__main__":
    unittest.main()
