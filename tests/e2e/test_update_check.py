"""The update check of the real program: one manifest request per launch, as the update server
sees it, however often the window is hidden and shown again; and a program that does not run
inside an application bundle checks but never downloads, even when a newer release is offered."""

import base64
import os
import shutil
import signal
import unittest

import harness
import shell_session

TITLE = "오르반 Orvane"
MANIFEST_PATH = "/downloads/latest.json"
LINUX_ARCHIVE = "/downloads/orvane-2.7.0-linux-x86_64.tar.gz"
DARWIN_ARCHIVE = "/downloads/orvane-2.7.0-darwin-x86_64.app.tar.gz"
# Shaped like a minisign signature file, base64-encoded as a manifest carries it.
SIGNATURE = base64.b64encode(
    b"untrusted comment: signature from minisign secret key\n"
    b"RUQf6LRCGA9i5wXz7pT1bNEl2V6lyXPRm8JuOmrqvFBc8JX6DO2XnOdJs9iEJ6Ti4r0BiUjQp0zN5SBpQyZ8m1kWXv4Mn8Ep1QE=\n"
    b"trusted comment: timestamp:1746093600\tfile:orvane-2.7.0-linux-x86_64.tar.gz\n"
    b"Jm0MZsJ3W8pF4tLQ9yR2vB6nK1cX7hD5eA0gU3iO8wS4zE9rT2yP6uN1mV5jC7bH3kL0qX8aZ4dF2sG6hJ9lAQ==\n").decode()


def manifest(request):
    """A newer release than the running 2.6.0, with an archive for Linux and one for macOS."""
    base = "https://" + request.header("Host")
    body = ('{"version": "v2.7.0", "notes": "Faster start-up", "pub_date": "2025-05-01T10:00:00Z",'
            ' "platforms": {"darwin-x86_64": {"url": "%s%s", "signature": "%s"},'
            ' "linux-x86_64": {"url": "%s%s", "signature": "%s"}}}'
            % (base, DARWIN_ARCHIVE, SIGNATURE, base, LINUX_ARCHIVE, SIGNATURE))
    return 200, {"Content-Type": "application/json"}, body


def not_found(_request):
    # Whatever asks for an archive gets none: nothing can ever be installed.
    return 404, {"Content-Type": "text/plain"}, b"not here"


def update_site(session):
    return shell_session.site(session, {"/": shell_session.reporting_page("report({ loaded: true });")},
                              {MANIFEST_PATH: manifest, LINUX_ARCHIVE: not_found, DARWIN_ARCHIVE: not_found})


def shell_args(session, server, program=None):
    return [program or harness.binary("orvane-test-shell"), "--content-address", server.url,
            "--ca-file", session.certificates.ca,
            "--update-endpoint", server.url.rstrip("/") + MANIFEST_PATH]


def manifest_requests(server):
    return server.logged(path=MANIFEST_PATH)


def wait_requests(server, count):
    return harness.wait_until(lambda: len(manifest_requests(server)) >= count, timeout=30,
                              what="manifest request %d" % count)


class OncePerLaunch(unittest.TestCase):
    """Launch, hide with Ctrl+W, show through a second launch, hide with the window manager's
    close, show again, quit; then launch anew."""

    @classmethod
    def setUpClass(cls):
        cls.session = harness.Session(window_manager=True)
        cls.addClassCleanup(cls.session.close)
        cls.server = update_site(cls.session)

        first = cls.session.start(shell_args(cls.session, cls.server))
        wait_requests(cls.server, 1)
        shell_session.wait_report(cls.server, lambda r: r.get("loaded"))
        for close_keys in ("ctrl+w", "alt+F4"):
            cls.session.send_keys(cls.session.find_window(TITLE), close_keys)
            harness.wait_until(lambda: not cls.visible(), what="the window hidden by " + close_keys)
            status, _, err = cls.session.run(shell_args(cls.session, cls.server), timeout=30)
            assert status == 0, err
            cls.session.find_window(TITLE)  # shown again by the second launch
        cls.session.send_keys(cls.session.find_window(TITLE), "ctrl+q")
        assert first.wait() == 0, first.stderr
        cls.first_launch_requests = len(manifest_requests(cls.server))

        cls.second = cls.session.start(shell_args(cls.session, cls.server))
        wait_requests(cls.server, 2)
        cls.session.find_window(TITLE)

    @classmethod
    def visible(cls):
        return cls.session.x("xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE).strip() != ""

    def test_each_launch_asks_once_whatever_the_window_does(self):
        # The first launch has ended: nothing of it can come later.
        self.assertEqual(self.first_launch_requests, 1)
        # The hand-over launches exited without a check of their own; the new launch checked.
        self.assertEqual(len(manifest_requests(self.server)), 2)

    def test_the_request_as_the_update_server_sees_it(self):
        for request in manifest_requests(self.server):
            with self.subTest(request=request):
                self.assertEqual(request.method, "GET")
                self.assertEqual(request.path, MANIFEST_PATH)
                self.assertEqual(request.header("User-Agent"), "brelo-plugin-updater/2.13.1")
                self.assertEqual(request.header("Accept"), "application/json")
                self.assertEqual(request.header("Host"), "127.0.0.1:%d" % self.server.port)
                # Bodies are read as sent: nothing asks for a compressed one.
                self.assertIsNone(request.header("Accept-Encoding"))
                self.assertEqual(request.body, b"")

    def test_a_program_outside_a_bundle_never_downloads(self):
        # The second launch is still running; its check was answered with the same offer.
        self.session.find_window(TITLE)
        self.assertEqual([r.path for r in self.server.logged() if r.path.startswith("/downloads/")],
                         [MANIFEST_PATH, MANIFEST_PATH])


class InsideABundle(unittest.TestCase):
    def test_the_same_offer_is_downloaded_for_linux_by_a_bundled_program(self):
        # The check the program above ran was answered with a usable offer: the same program
        # placed in a bundle's Contents/MacOS asks for the Linux archive at once (and gets none).
        with harness.Session() as session:
            folder = os.path.join(session.root, "Orvane.app", "Contents", "MacOS")
            os.makedirs(folder)
            program = os.path.join(folder, "orvane-test-shell")
            try:
                os.link(harness.binary("orvane-test-shell"), program)
            except OSError:
                shutil.copy2(harness.binary("orvane-test-shell"), program)
            server = update_site(session)
            shell = session.start(shell_args(session, server, program))
            harness.wait_until(lambda: server.logged("GET", LINUX_ARCHIVE), timeout=30,
                               what="the archive request")
            self.assertEqual(len(manifest_requests(server)), 1)
            self.assertEqual(server.logged(path=DARWIN_ARCHIVE), [])
            self.assertIsNone(shell.process.poll())
            shell.signal(signal.SIGTERM)
            self.assertEqual(shell.wait(), 0, shell.stderr)


if __name__ == "__main__":
    unittest.main()
