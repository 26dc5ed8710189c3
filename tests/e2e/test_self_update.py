"""A whole self-update of the program installed as a bundle: the update server offers 2.7.0,
the program downloads the archive, checks its minisign signature, puts the new bundle in place
of its own and starts the executable that the new bundle names; the old process ends with
status 0 and the new one becomes the running instance. A tampered archive changes nothing.
(test_update_faults.py has the table of what else can go wrong.)

The new bundle's executable is a small script that records how it was started and then becomes
the test shell of the build tree, so that the window comes up again."""

import json
import os
import signal
import threading
import time
import unittest

import harness
import shell_session
import update_fixture as uf
from update_fixture import ARCHIVE_PATH, NEW_VERSION, TITLE, leftovers, snapshot

# The size the window is given before the update, so that the saved state is recognisably the
# one from just before the relaunch.
RESIZED = (900, 650)
# How long a tampered update is watched for a relaunch or a trace in the temporary folder after
# its archive was served. A signed one has its bundle replaced within milliseconds of that and
# its old process gone about a second later.
TAMPERED_GRACE = 4.0

RESIZE_PAGE = shell_session.reporting_page(
    "report({ loaded: [innerWidth, innerHeight] });"
    "addEventListener('resize', () => report({ resized: [innerWidth, innerHeight] }));")


class UpdateWorld(uf.UpdateWorld):
    """The shared world, with a page that reports its size and a manifest answer that waits
    until `offer` is set."""

    def __init__(self, case):
        super().__init__()
        case.addClassCleanup(self.close)
        self.site = shell_session.site(self.session, {"/": RESIZE_PAGE})
        self.offer = threading.Event()
        self.manifest_route = self.offered_when_set

    def offered_when_set(self, _request):
        if not self.offer.wait(60):
            return 204, {}, b""
        return 200, {"Content-Type": "application/json"}, json.dumps(self.manifest_body())

    def bus_name_owner_pid(self):
        out = self.session.x("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                             "--object-path", "/org/freedesktop/DBus", "--method",
                             "org.freedesktop.DBus.GetConnectionUnixProcessID", uf.IDENTIFIER)
        # "(uint32 1234,)"
        return int(out.split()[1].rstrip(",)")) if out.startswith("(uint32") else None


class SignedUpdate(unittest.TestCase):
    """A correctly signed 2.7.0 replaces the bundle and the program comes back from it."""

    @classmethod
    def setUpClass(cls):
        world = cls.world = UpdateWorld(cls)
        archive = uf.bundle_archive("Orvane-2.7.0.app", world.new_bundle_files())
        world.serve_archive(archive)
        world.signature = world.keys.sign(
            archive, "timestamp:1714564800\tfile:Orvane-2.7.0.app.tar.gz\tversion:" + NEW_VERSION)
        cls.old = world.start()
        cls.arguments = cls.old.args[1:]
        # The window gets a size of its own before the update is offered.
        shell_session.wait_report(world.site, lambda r: "loaded" in r)
        window = world.session.find_window(TITLE)
        world.session.xdotool("windowsize", window, *RESIZED)
        # The page is the window less its menu bar.
        shell_session.wait_report(world.site, lambda r: r.get("resized", [0])[0] == RESIZED[0])
        world.offer.set()

        cls.status = cls.old.wait(60)
        harness.wait_until(lambda: os.path.exists(os.path.join(world.record, "done")), 30,
                           what="the new bundle's executable")
        cls.new_pid = world.relaunched_pid()

    def recorded(self, name):
        with open(os.path.join(self.world.record, name), "rb") as f:
            return f.read()

    def test_the_old_process_exits_with_status_zero_and_no_warning(self):
        self.assertEqual(self.status, 0, self.old.stderr)
        # Giving up the bus name on the way out draws no critical warning from GLib.
        self.assertNotIn("CRITICAL", self.old.stderr)

    def test_the_new_executable_gets_the_arguments_less_the_first(self):
        recorded = self.recorded("arguments").decode().split("\0")[:-1]
        self.assertEqual(recorded, self.arguments)

    def test_the_new_program_is_a_second_instance_with_its_window_up(self):
        world = self.world
        self.assertNotEqual(self.new_pid, self.old.process.pid)
        # The window belongs to the relaunched process and is up after the old one has ended.
        window = world.window_of(self.new_pid)
        self.assertEqual(world.session.window_title(window), TITLE)
        # It owns the program's name on the bus: it did not hand over to the exiting instance.
        harness.wait_until(lambda: world.bus_name_owner_pid() == self.new_pid, 30,
                           what="the relaunched program on the bus")

    def test_the_old_process_gave_up_the_bus_name_before_it_started_the_new_one(self):
        if not os.path.exists(os.path.join(self.world.record, "name-owned")):
            self.skipTest("the old process had ended before the new executable could hold it")
        self.assertEqual(self.recorded("name-owned").strip(), b"(false,)")

    def test_the_window_state_is_saved_before_the_new_program_starts(self):
        saved = json.loads(self.recorded("window-state.json"))
        self.assertEqual((saved["main"]["width"], saved["main"]["height"]), RESIZED)
        # The relaunched program opens its window with the saved size.
        window = self.world.window_of(self.new_pid)
        harness.wait_until(lambda: self.world.session.window_geometry(window)[2:] == RESIZED, 10,
                           what="the restored size")

    def test_the_bundle_holds_the_new_bundle_and_no_temporary_folder_remains(self):
        world = self.world
        installed = {}
        for path, (mode, data) in world.new_bundle_files().items():
            with open(os.path.join(world.bundle, path), "rb") as f:
                installed[path] = (os.stat(os.path.join(world.bundle, path)).st_mode & 0o777, f.read())
        self.assertEqual(installed, world.new_bundle_files())
        files = sorted(os.path.relpath(os.path.join(folder, name), world.bundle)
                       for folder, _, names in os.walk(world.bundle) for name in names)
        self.assertEqual(files, sorted(world.new_bundle_files()))
        self.assertEqual(leftovers(world.tmpdir), [])


class TamperedUpdate(unittest.TestCase):
    """An archive whose signature covers other bytes is never installed."""

    @classmethod
    def setUpClass(cls):
        world = cls.world = UpdateWorld(cls)
        signed = uf.bundle_archive("Orvane-2.7.0.app", world.new_bundle_files())
        # A complete, installable bundle: only the signature keeps it out.
        world.serve_archive(uf.bundle_archive("Orvane-2.7.0.app", world.new_bundle_files("-tampered")),
                            signed=signed)
        cls.before = snapshot(world.bundle)
        world.offer.set()
        cls.program = world.start()
        harness.wait_until(lambda: world.updates.logged("GET", ARCHIVE_PATH), 60,
                           what="the archive download")
        cls.watched = []
        deadline = time.monotonic() + TAMPERED_GRACE
        while time.monotonic() < deadline:
            cls.watched.append((cls.program.process.poll(), leftovers(world.tmpdir)))
            time.sleep(0.05)
        cls.window = None
        if cls.program.process.poll() is None:
            try:
                cls.window = world.window_of(cls.program.process.pid)
            except TimeoutError:
                pass
        cls.program.signal(signal.SIGTERM)
        cls.status = cls.program.wait(30)

    def test_the_program_keeps_running_until_it_is_quit(self):
        self.assertEqual({entry[0] for entry in self.watched}, {None})
        self.assertIsNotNone(self.window)
        self.assertEqual(self.status, 0, self.program.stderr)

    def test_the_bundle_is_unchanged(self):
        self.assertEqual(snapshot(self.world.bundle), self.before)

    def test_nothing_is_unpacked_or_relaunched_and_the_download_goes(self):
        # The archive is downloaded to a folder of its own, and nothing beyond it is made.
        seen = {name[:-6] for entry in self.watched for name in entry[1]}
        self.assertLessEqual(seen, {"brelo_download_app"})
        self.assertEqual(self.watched[-1][1], [])
        self.assertEqual(os.listdir(self.world.tmpdir), [])
        self.assertEqual(os.listdir(self.world.record), [])


if __name__ == "__main__":
    unittest.main()
