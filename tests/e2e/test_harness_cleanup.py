"""A test's private desktop ends with the test: once a session is closed, no process that ran in
it remains: not its bus, not the programs, not anything they or the bus started (the session
bus starts no services on demand, so the web engine's request for an accessibility bus starts
nothing)."""

import os
import unittest

import harness
import shell_session


def processes_of(root):
    """The live processes whose command line or environment names the session's folder."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read()
            with open("/proc/%s/environ" % pid, "rb") as f:
                environment = f.read()
        except OSError:
            continue  # gone, or a zombie
        if root.encode() in command or root.encode() in environment:
            found.append("%s %s" % (pid, command.replace(b"\0", b" ").decode("utf-8", "replace")))
    return found


class SessionCleanup(unittest.TestCase):
    def test_closing_a_session_ends_every_process_that_ran_in_it(self):
        session = harness.Session(window_manager=True)
        try:
            session.notification_server()
            page = shell_session.reporting_page(
                "new Notification('a', { body: 'b' }); report({ loaded: true });")
            server = shell_session.site(session, {"/": page})
            shell = shell_session.start_shell(session, server)
            shell_session.wait_report(server, lambda r: r.get("loaded"), program=shell)
            running = processes_of(session.root)
            self.assertTrue(any("orvane-test-shell" in p for p in running), running)
            self.assertEqual([p for p in running if "at-spi" in p], [])
        finally:
            session.close()
        harness.wait_until(lambda: not processes_of(session.root), timeout=20,
                           what="every process of the session to end")


if __name__ == "__main__":
    unittest.main()
