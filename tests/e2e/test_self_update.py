"""A whole self-update of the program installed as a bundle: the update server offers 2.7.0,
the program downloads the archive, checks its minisign signature, puts the new bundle in place
of its own and starts the executable that the new bundle names; the old process ends with
status 0 and the new one becomes the running instance. A tampered archive changes nothing.

The new bundle's executable is a small script that records how it was started and then becomes
the test shell of the build tree, so that the window comes up again."""

import base64
import ctypes
import hashlib
import io
import json
import os
import shlex
import shutil
import signal
import subprocess
import tarfile
import threading
import time
import unittest

import harness
import shell_session

TITLE = "오르반 Orvane"
IDENTIFIER = "app.orvane.desktop"
CURRENT_VERSION = "2.6.0"
NEW_VERSION = "2.7.0"
# The endpoint's placeholders must expand to this path for the server to offer anything.
MANIFEST_TEMPLATE = "manifest/{{target}}/{{arch}}/{{current_version}}"
MANIFEST_PATH = "/manifest/linux/x86_64/" + CURRENT_VERSION
ARCHIVE_PATH = "/Orvane-2.7.0.app.tar.gz"
# The size the window is given before the update, so that the saved state is recognisably the
# one from just before the relaunch.
RESIZED = (900, 650)
# How long a tampered update is watched for a relaunch or a trace in the temporary folder after
# its archive was served. A signed one has its bundle replaced within milliseconds of that and
# its old process gone about a second later.
TAMPERED_GRACE = 4.0

PLIST = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleExecutable</key>
  <string>%s</string>
  <key>CFBundleIdentifier</key>
  <string>app.orvane.desktop</string>
  <key>CFBundleVersion</key>
  <string>%s</string>
</dict>
</plist>
"""

# Records, before it becomes the test shell: its arguments (NUL-separated), its process id
# (which exec keeps) and a copy of the window-state file, "done" last. First of all it holds
# the old process (its parent) still, when that is still there, and records whether the
# program's bus name had an owner at that moment.
LAUNCHER = """#!/bin/sh
record={record}
if kill -STOP $PPID 2>/dev/null; then
  tries=0
  while state=$(sed -n 's/^State:[[:space:]]*\\([A-Z]\\).*/\\1/p' /proc/$PPID/status 2>/dev/null) &&
        [ "$state" != T ] && [ "$state" != Z ] && [ "$state" != X ] && [ $tries -lt 1000 ]; do
    tries=$((tries + 1))
  done
  if [ "$state" = T ]; then
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \\
      --method org.freedesktop.DBus.NameHasOwner {identifier} > "$record/name-owned" 2>&1
  fi
  kill -CONT $PPID
fi
if [ -e {state} ]; then cp -p {state} "$record/window-state.json"; fi
printf '%s\\0' "$@" > "$record/arguments"
echo $$ > "$record/pid"
: > "$record/done"
exec {shell} "$@"
"""

RESIZE_PAGE = shell_session.reporting_page(
    "report({ loaded: [innerWidth, innerHeight] });"
    "addEventListener('resize', () => report({ resized: [innerWidth, innerHeight] }));")


def become_subreaper():
    """Orphans of this process's descendants (the relaunched program, whose parent exits)
    become its children, so that the test can end and reap them."""
    PR_SET_CHILD_SUBREAPER = 36
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def end_process(pid, timeout=15.0):
    """Ends a relaunched program (a child of this process once its parent is gone) through its
    quit path, or by force when that takes too long, and reaps it."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if os.waitpid(pid, os.WNOHANG)[0]:
                return
        except ChildProcessError:
            return
        time.sleep(0.05)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)


class Keys:
    """A minisign key pair made for the test, and signatures with it."""

    def __init__(self, folder):
        os.makedirs(folder)
        self.folder = folder
        self.public = os.path.join(folder, "update.pub")
        self.secret = os.path.join(folder, "update.key")
        subprocess.run(["minisign", "-G", "-W", "-p", self.public, "-s", self.secret],
                       check=True, capture_output=True, stdin=subprocess.DEVNULL)
        with open(self.public, "rb") as f:
            self.pubkey = base64.b64encode(f.read()).decode()

    def sign(self, data, trusted_comment):
        """The manifest's form of a signature: base64 of the .minisig file's text."""
        path = os.path.join(self.folder, "signed")
        with open(path, "wb") as f:
            f.write(data)
        subprocess.run(["minisign", "-S", "-s", self.secret, "-m", path, "-x", path + ".minisig",
                        "-t", trusted_comment], check=True, capture_output=True,
                       stdin=subprocess.DEVNULL)
        with open(path + ".minisig", "rb") as f:
            return base64.b64encode(f.read()).decode()


def bundle_archive(top, files):
    """A gzip tar of a bundle: `files` maps paths below the top folder to (mode, bytes)."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w:gz", format=tarfile.PAX_FORMAT) as tar:
        folders = {top}
        for path in files:
            parts = path.split("/")[:-1]
            for i in range(1, len(parts) + 1):
                folders.add(top + "/" + "/".join(parts[:i]))
        for folder in sorted(folders):
            info = tarfile.TarInfo(folder)
            info.type, info.mode, info.mtime = tarfile.DIRTYPE, 0o755, 1700000000
            tar.addfile(info)
        for path, (mode, data) in sorted(files.items()):
            info = tarfile.TarInfo(top + "/" + path)
            info.mode, info.size, info.mtime = mode, len(data), 1700000000
            tar.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


def snapshot(root):
    """Every entry below `root`: its type and mode bits, its modification time and, for files,
    a digest of its bytes."""
    entries = {}
    for folder, subfolders, files in os.walk(root):
        for name in [""] + subfolders + files:
            path = os.path.join(folder, name) if name else folder
            info = os.lstat(path)
            digest = None
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            entries[os.path.relpath(path, root)] = (info.st_mode, info.st_mtime_ns, digest)
    return entries


def leftovers(tmpdir):
    return sorted(name for name in os.listdir(tmpdir)
                  if name.startswith(("brelo_current_app", "brelo_updated_app")))


class UpdateWorld:
    """One session with the program installed as <apps>/Orvane.app, a key pair, the site, and
    an update server whose manifest answer waits until `offer` is set."""

    def __init__(self, case):
        become_subreaper()
        self.session = harness.Session()
        case.addClassCleanup(self.session.close)
        case.addClassCleanup(self.end_relaunched)
        root = os.path.realpath(self.session.root)  # the program refuses a linked path
        self.bundle = os.path.join(root, "apps", "Orvane.app")
        self.executable = os.path.join(self.bundle, "Contents", "MacOS", "orvane-test-shell")
        self.tmpdir = os.path.join(root, "tmp")
        self.record = os.path.join(root, "record")
        for folder in (os.path.dirname(self.executable), os.path.join(self.bundle, "Contents", "Resources"),
                       self.tmpdir, self.record):
            os.makedirs(folder)
        self.shell = os.path.abspath(harness.binary("orvane-test-shell"))
        shutil.copy2(self.shell, self.executable)
        with open(os.path.join(self.bundle, "Contents", "Info.plist"), "w") as f:
            f.write(PLIST % ("orvane-test-shell", CURRENT_VERSION))
        with open(os.path.join(self.bundle, "Contents", "Resources", "version.txt"), "w") as f:
            f.write(CURRENT_VERSION + "\n")
        self.state_file = os.path.join(self.session.env["XDG_CONFIG_HOME"], IDENTIFIER,
                                       ".window-state.json")
        self.keys = Keys(os.path.join(root, "keys"))
        self.offer = threading.Event()
        self.ended = False
        self.archive = b""
        self.signature = ""
        self.site = shell_session.site(self.session, {"/": RESIZE_PAGE})
        self.updates = self.session.serve(routes={MANIFEST_PATH: self.manifest,
                                                  ARCHIVE_PATH: self.download})

    def relaunched_pid(self):
        try:
            with open(os.path.join(self.record, "pid")) as f:
                return int(f.read())
        except (OSError, ValueError):
            return None

    def end_relaunched(self):
        """Ends the relaunched program, if there is one, before the desktop goes."""
        pid = self.relaunched_pid()
        if pid and not self.ended:
            self.ended = True
            end_process(pid)

    def new_bundle_files(self, marker=""):
        launcher = LAUNCHER.format(record=shlex.quote(self.record), identifier=IDENTIFIER,
                                   state=shlex.quote(self.state_file), shell=shlex.quote(self.shell))
        return {
            "Contents/Info.plist": (0o644, (PLIST % ("orvane-launcher", NEW_VERSION)).encode()),
            "Contents/MacOS/orvane-launcher": (0o755, launcher.encode()),
            "Contents/Resources/version.txt": (0o644, (NEW_VERSION + marker + "\n").encode()),
        }

    def manifest(self, _request):
        if not self.offer.wait(60):
            return 204, {}, b""
        body = {"version": NEW_VERSION, "notes": "Test release", "pub_date": "2024-05-01T12:00:00Z",
                "platforms": {"linux-x86_64": {"signature": self.signature,
                                               "url": self.updates.url + ARCHIVE_PATH.lstrip("/")}}}
        return 200, {"Content-Type": "application/json"}, json.dumps(body)

    def download(self, _request):
        return 200, {"Content-Type": "application/gzip"}, self.archive

    def start(self):
        return self.session.start(
            [self.executable, "--content-address", self.site.url,
             "--update-endpoint", self.updates.url + MANIFEST_TEMPLATE,
             "--update-pubkey", self.keys.pubkey, "--ca-file", self.session.certificates.ca],
            {"TMPDIR": self.tmpdir})

    def window_of(self, pid):
        """A visible window of the title that the process `pid` owns."""
        def search():
            found = self.session.x("xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE)
            for window in found.split():
                if self.session.x("xdotool", "getwindowpid", window).strip() == str(pid):
                    return int(window)
            return None
        return harness.wait_until(search, 30, what="the window of process %d" % pid)

    def bus_name_owner_pid(self):
        out = self.session.x("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                             "--object-path", "/org/freedesktop/DBus", "--method",
                             "org.freedesktop.DBus.GetConnectionUnixProcessID", IDENTIFIER)
        # "(uint32 1234,)"
        return int(out.split()[1].rstrip(",)")) if out.startswith("(uint32") else None


class SignedUpdate(unittest.TestCase):
    """A correctly signed 2.7.0 replaces the bundle and the program comes back from it."""

    @classmethod
    def setUpClass(cls):
        world = cls.world = UpdateWorld(cls)
        world.archive = bundle_archive("Orvane-2.7.0.app", world.new_bundle_files())
        world.signature = world.keys.sign(
            world.archive, "timestamp:1714564800\tfile:Orvane-2.7.0.app.tar.gz\tversion:" + NEW_VERSION)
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

    def test_the_old_process_exits_with_status_zero(self):
        self.assertEqual(self.status, 0, self.old.stderr)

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
        signed = bundle_archive("Orvane-2.7.0.app", world.new_bundle_files())
        world.signature = world.keys.sign(signed, "timestamp:1714564800\tversion:" + NEW_VERSION)
        # A complete, installable bundle: only the signature keeps it out.
        world.archive = bundle_archive("Orvane-2.7.0.app", world.new_bundle_files("-tampered"))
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

    def test_nothing_reaches_the_temporary_folder_and_nothing_is_relaunched(self):
        self.assertEqual([entry[1] for entry in self.watched if entry[1]], [])
        self.assertEqual(os.listdir(self.world.tmpdir), [])
        self.assertEqual(os.listdir(self.world.record), [])


if __name__ == "__main__":
    unittest.main()
