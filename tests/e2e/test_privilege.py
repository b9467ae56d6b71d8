"""End-to-end tests of the privilege drop as root: a running tcmon is no longer root and holds
no capability, yet draws and ends as usual. Skipped when not run as root."""

import os
import shlex
import unittest

from program_texts import SCENE_25C
from tmux_session import TmuxSession, binary, nobody_ids

TCMON = binary("tcmon")


def process_status(pid):
    """The fields of /proc/PID/status, as {name: value}."""
    with open(f"/proc/{pid}/status") as status:
        return dict(line.rstrip("\n").split(":\t", 1) for line in status if ":\t" in line)


@unittest.skipUnless(os.geteuid() == 0, "needs root")
class RunAsRoot(unittest.TestCase):
    def test_root_goes_on_as_the_sudo_user_or_nobody_without_capabilities(self):
        cases = [
            ("unset SUDO_UID SUDO_GID; ", nobody_ids()),
            ("export SUDO_UID=4321 SUDO_GID=4322; ", (4321, 4322)),
            ("export SUDO_UID=0 SUDO_GID=0; ", nobody_ids()),
        ]
        for environment, (uid, gid) in cases:
            with self.subTest(environment=environment):
                command = environment + shlex.quote(TCMON) + " --board=" + SCENE_25C
                with TmuxSession(command) as tmux:
                    tmux.wait_until(lambda r: "25.0" in r[2], what="the first pass")
                    status = process_status(tmux.child_pid("tcmon"))
                    self.assertEqual(status["Uid"].split(), [str(uid)] * 4)
                    self.assertEqual(status["Gid"].split(), [str(gid)] * 4)
                    self.assertEqual(status["Groups"].strip(), "")
                    for capabilities in ("CapEff", "CapPrm", "CapBnd"):
                        self.assertEqual(int(status[capabilities], 16), 0, capabilities)
                    self.assertEqual(status["NoNewPrivs"], "1")
                    tmux.send("Escape")
                    self.assertEqual(tmux.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
