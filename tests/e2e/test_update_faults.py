"""Self-update against everything that can go wrong, end to end: the real test shell installed as
a bundle, one table of cases. Each case ends with the installed bundle either byte for byte the
old one or exactly the signed new one, and the next start of what is installed shows its window
and leaves the temporary folder clean.

Full file systems are small tmpfs volumes that hold the bundle's folder and TMPDIR (mounted as
root, or in a user namespace of our own where this process is root; without either, those rows
are skipped). The transfer bounds are shortened with the test shell's --update-limits so that
the stalled cases end in seconds; the product's own are 30 s.

ORVANE_CASES=<text> runs only the cases whose description holds the text."""

import json
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

import harness
import update_fixture as uf

# Connect 10 s, progress window 4 s (fewer than 1 KiB in it fails), manifest 60 s.
LIMITS = "10000,4000,60000"
WINDOW = 4.0
# The same, and the archive download within 3 s and its length at 8 KiB a second (2 minutes
# without a length).
DOWNLOAD_BASE, DOWNLOAD_RATE = 3.0, 8192
DOWNLOAD_LIMITS = LIMITS + ",%d,%d,120000" % (DOWNLOAD_BASE * 1000, DOWNLOAD_RATE)
ENDLESS_LIMITS = LIMITS + ",60000,32768,8000"
MiB = 1024 * 1024
# How long a case may take to end on a loaded machine; the bounds themselves are checked apart.
PATIENCE = 90


def good_archive(world, top="Orvane-2.7.0.app", extra=None):
    files = dict(world.new_bundle_files())
    files.update(extra or {})
    return uf.bundle_archive(top, files)


def wait_requested(world, path, after=0, timeout=PATIENCE):
    return harness.wait_until(lambda: len(world.updates.logged("GET", path)) > after, timeout,
                              what="a request for " + path)


def wait_update_over(world, program, timeout=PATIENCE):
    harness.wait_until(lambda: world.update_over(program), timeout, what="the update's end")


def wait_hung_up(world, timeout=PATIENCE):
    return harness.wait_until(lambda: world.wire.hung_up and world.wire.hung_up[-1], timeout,
                              what="the program hanging up")


# -- the cases: each arranges the world, runs until the case's own end and reports figures ----

def refused_archive(entries_of):
    """A signed archive the program must refuse: it keeps running the old version."""
    def case(world, start):
        archive = entries_of(world)
        world.serve_archive(archive)
        program = start()
        wait_requested(world, uf.ARCHIVE_PATH)
        wait_update_over(world, program)
        return program, {}
    return case


def full_while_unpacking(world, start):
    # The archive is small; what it unpacks to is larger than the free space.
    filler = uf.free_bytes(world.tmpdir) + 32 * MiB
    world.serve_archive(good_archive(world, extra={"Contents/Resources/filler": (0o644, filler)}))
    program = start()
    wait_requested(world, uf.ARCHIVE_PATH)
    wait_update_over(world, program)
    return program, {"unpacks to (MiB)": filler // MiB}


def full_while_downloading(world, start):
    size = uf.free_bytes(world.tmpdir) + 16 * MiB
    world.signature = world.keys.sign(b"something else")
    world.archive_route = lambda request: world.wire.stream(os.urandom(size))
    program = start()
    wait_requested(world, uf.ARCHIVE_PATH)
    wait_update_over(world, program)
    return program, {"archive (MiB)": size // MiB}


def watch_memory(world, program, answer):
    """Runs the download `answer` gives and samples the program's memory until it ends."""
    world.signature = world.keys.sign(b"something else")
    world.archive_route = lambda request: answer
    before = None
    peak = 0
    started = None
    deadline = time.monotonic() + PATIENCE
    while True:
        if time.monotonic() > deadline:
            raise TimeoutError("no archive request")
        if program.process.poll() is not None:
            raise AssertionError("the program ended (%s):\n%s" % (program.process.returncode,
                                                                  program.stderr[-3000:]))
        rss, _ = uf.memory(program.process.pid)
        if world.updates.logged("GET", uf.ARCHIVE_PATH):
            started = started or time.monotonic()
            before = before or rss
            peak = max(peak, rss)
            if world.update_over(program):
                break
        else:
            before = rss
        if started and time.monotonic() - started > PATIENCE:
            raise TimeoutError("the download of an endless body did not end")
        time.sleep(0.1)
    _, high_water = uf.memory(program.process.pid)
    return {"seconds": round(time.monotonic() - started, 1), "RSS before (MiB)": before // MiB,
            "RSS peak sampled (MiB)": peak // MiB, "RSS high-water (MiB)": high_water // MiB,
            "growth": peak - before, "high_water": high_water}


# The address sanitizer keeps freed memory back for its checks (256 MB of it by default): the
# memory cases switch that off, so that what they measure is what the program holds.
MEASURED = {"ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                   "quarantine_size_mb=0"]))}


def endless_body(world, start):
    # At 16 MiB a second the 512 MiB of room would last half a minute; the download's ceiling
    # without an announced length, shortened to 8 s, ends it after some 128 MiB.
    program = start(env=MEASURED, extra=("--update-limits", ENDLESS_LIMITS))
    figures = watch_memory(world, program, world.wire.endless(rate=16 * MiB))
    return program, figures


def length_of_a_terabyte(world, start):
    program = start(env=MEASURED)
    figures = watch_memory(world, program, world.wire.endless(content_length=10 ** 12))
    return program, figures


def manifest_dripped(world, start):
    body = json.dumps(world.manifest_body()).encode()
    world.manifest_route = lambda request: world.wire.drip(body, 2)
    program = start()
    wait_requested(world, uf.MANIFEST_PATH)
    asked = time.monotonic()
    hung_up = wait_hung_up(world)
    return program, {"ended after (s)": round(hung_up - asked, 1), "bound": WINDOW}


def archive_dripped(world, start):
    archive = good_archive(world)
    world.signature = world.keys.sign(archive)
    world.archive_route = lambda request: world.wire.drip(archive, 2)
    program = start()
    wait_requested(world, uf.ARCHIVE_PATH)
    asked = time.monotonic()
    hung_up = wait_hung_up(world)
    wait_update_over(world, program)
    return program, {"ended after (s)": round(hung_up - asked, 1), "bound": WINDOW}


def silence_then_second_endpoint(world, start):
    world.updates.routes["/silent/latest.json"] = lambda request: world.wire.status_then_silence()
    world.serve_archive(good_archive(world))
    program = start(endpoints=[world.updates.url + "silent/latest.json",
                               world.updates.url + uf.MANIFEST_TEMPLATE])
    status = program.wait(PATIENCE)
    if status != 0:
        raise AssertionError("the old process ended with %s:\n%s" % (status, program.stderr))
    harness.wait_until(lambda: os.path.exists(os.path.join(world.record, "done")), PATIENCE,
                       what="the new bundle's executable")
    silent = world.updates.logged("GET", "/silent/latest.json")
    return program, {"silent endpoint asked": len(silent) >= 1,
                     "it was hung up on": bool(world.wire.hung_up)}


def preferring_h2(behaviour):
    """A first endpoint that prefers HTTP/2 and then holds or stays silent, and a second one
    that answers: the program offers HTTP/1.1 only, gives the first up within the bound by
    itself and installs what the second offers."""
    def case(world, start):
        h2 = uf.H2Server(world.session.certificates, behaviour)
        try:
            world.serve_archive(good_archive(world))
            program = start(endpoints=[h2.url + "latest.json",
                                       world.updates.url + uf.MANIFEST_TEMPLATE])
            status = program.wait(PATIENCE)
            if status != 0:
                raise AssertionError("the old process ended with %s:\n%s" %
                                     (status, program.stderr))
            harness.wait_until(lambda: os.path.exists(os.path.join(world.record, "done")),
                               PATIENCE, what="the new bundle's executable")
        finally:
            h2.close()
        if not h2.protocols or "h2" in h2.protocols:
            raise AssertionError("protocols settled on: %s" % h2.protocols)
        if not h2.hung_up:
            raise AssertionError("the first endpoint was never hung up on")
        return program, {"protocol": h2.protocols[0],
                         "ended after (s)": round(h2.hung_up[0] - h2.accepted[0], 1)}
    return case


def endless_chunked_body(world, start):
    # The free space of the temporary folder's file system, sampled while the body comes: the
    # download stops before less than 5% of it is free, and gives it all back.
    world.signature = world.keys.sign(b"something else")
    world.archive_route = lambda request: world.wire.endless(chunked=True)
    st = os.statvfs(world.tmpdir)
    size = st.f_blocks * st.f_frsize
    reserve = size // 100 * 5
    program = start()
    lowest = uf.free_bytes(world.tmpdir)
    deadline = time.monotonic() + PATIENCE
    while not (world.updates.logged("GET", uf.ARCHIVE_PATH) and world.update_over(program)):
        lowest = min(lowest, uf.free_bytes(world.tmpdir))
        if time.monotonic() > deadline:
            raise TimeoutError("the download of an endless body did not end")
        time.sleep(0.002)
    if lowest < reserve - 256 * 1024:
        raise AssertionError("%d bytes were free at the lowest, under the reserve of %d" %
                             (lowest, reserve))
    if lowest > reserve + 16 * MiB:
        raise AssertionError("the download stopped with %d bytes free, far above the reserve"
                             % lowest)
    return program, {"file system (MiB)": size // MiB, "reserve (MiB)": round(reserve / MiB, 1),
                     "lowest free (MiB)": round(lowest / MiB, 1),
                     "free after (MiB)": round(uf.free_bytes(world.tmpdir) / MiB, 1)}


def archive_in_bursts(world, start):
    # 1,100 bytes every 3.3 s keep every window of 4 s above 1 KiB: only the download's
    # deadline for the announced length ends it.
    archive = good_archive(world, extra={"Contents/Resources/noise":
                                         (0o644, os.urandom(24 * 1024))})
    world.signature = world.keys.sign(archive)
    world.archive_route = lambda request: world.wire.bursts(archive, 1100, 3.3)
    program = start(extra=("--update-limits", DOWNLOAD_LIMITS))
    wait_requested(world, uf.ARCHIVE_PATH)
    asked = time.monotonic()
    hung_up = wait_hung_up(world)
    wait_update_over(world, program)
    # The deadline counts from the connection, which comes before the request.
    deadline = DOWNLOAD_BASE + len(archive) / DOWNLOAD_RATE
    if hung_up - asked < DOWNLOAD_BASE:
        raise AssertionError("ended after %.1f s, within the base time of the deadline" %
                             (hung_up - asked))
    return program, {"ended after (s)": round(hung_up - asked, 1),
                     "deadline (s)": round(deadline, 1)}


def new_bundle_with(world, files=None, links=()):
    """A signed archive of the new bundle with some files replaced and links added."""
    all_files = dict(world.new_bundle_files())
    all_files.update(files or {})
    entries = uf.bundle_entries("Orvane-2.7.0.app", all_files)
    entries += [("Orvane-2.7.0.app/" + path, 0o777, uf.Link(target)) for path, target in links]
    return uf.tar_archive(entries)


def launcher_starts_what_the_update_names(world, start):
    # The installed prefix's bin/orvane after an update whose bundle names orvane-launcher.
    world.serve_archive(good_archive(world))
    program = start()
    status = program.wait(PATIENCE)
    if status != 0:
        raise AssertionError("the old process ended with %s:\n%s" % (status, program.stderr))
    starts = os.path.join(world.record, "starts")
    harness.wait_until(lambda: os.path.exists(starts), PATIENCE, what="the relaunch")
    uf.end_process(world.relaunched_pid())
    world.start(executable=world.launcher)
    def started_twice():
        with open(starts) as f:
            return len(f.read().split()) == 2
    harness.wait_until(started_twice, PATIENCE,
                       what="bin/orvane starting the new bundle's executable")
    return program, {"started by bin/orvane": world.relaunched_pid()}


def replaced_while_prompted(world, start):
    # While the administrator's password is asked for, a process of the user's replaces the
    # unpacked executable; the administrator's step installs only the signed archive. The
    # stand-in for pkexec runs the helper with the test's rights, which must be root's: the
    # helper refuses folders that others than root may change (and in a user namespace of our
    # own, the folders above ours are nobody's).
    if os.geteuid() != 0 or os.environ.get("ORVANE_E2E_NAMESPACE"):
        raise unittest.SkipTest("the administrator's step needs the test to run as root")
    world.serve_archive(good_archive(world))
    program = start(extra=("--elevate-with", world.elevator()))
    harness.wait_until(lambda: os.path.exists(os.path.join(world.record, "prompt-up")), PATIENCE,
                       what="the administrator's prompt")
    replaced = 0
    for name in uf.leftovers(world.tmpdir):
        executable = os.path.join(world.tmpdir, name, "Contents", "MacOS", "orvane-launcher")
        if name.startswith("brelo_updated_app") and os.path.exists(executable):
            with open(executable, "w") as f:
                f.write("#!/bin/sh\necho unsigned\n")
            replaced += 1
    open(os.path.join(world.record, "go"), "w").close()
    if not replaced:
        raise AssertionError("no unpacked bundle of the user's while the prompt was up")
    status = program.wait(PATIENCE)
    if status != 0:
        raise AssertionError("the old process ended with %s:\n%s" % (status, program.stderr))
    harness.wait_until(lambda: os.path.exists(os.path.join(world.record, "done")), PATIENCE,
                       what="the new bundle's executable")
    return program, {"files replaced": replaced}


def relaunch_cannot_start(world, start):
    # The new bundle is in place when its executable stops being executable: the relaunch cannot
    # start it, puts the old bundle back and starts that again, and says so.
    world.serve_archive(good_archive(world))
    program = start(extra=("--stop-at-install-step", "swapped"))
    pid = program.process.pid
    harness.wait_until(lambda: uf.process_state(pid) == "T", PATIENCE, what="the swap")
    os.chmod(os.path.join(world.bundle, "Contents", "MacOS", "orvane-launcher"), 0o644)
    os.kill(pid, signal.SIGCONT)
    status = program.wait(PATIENCE)
    message = ("Failed to start the new app: Permission denied (os error 13); the old app is "
               "back in place and started again")
    if status != 1 or message not in program.stderr:
        raise AssertionError("the old process ended with %s:\n%s" % (status, program.stderr))
    # The old program, started again, comes up; the next start is the table's own.
    again = harness.wait_until(lambda: world.window_pids() - {pid}, PATIENCE,
                               what="the old program started again")
    for other in again:
        uf.end_process(other)
    return program, {"status": status, "started again": len(again)}


def killed(at):
    """kill -9 at a moment of the installation; the moment must really have been reached."""
    def case(world, start):
        extra = ()
        if at == "downloading":
            archive = good_archive(world, extra={
                "Contents/Resources/noise": (0o644, os.urandom(8 * MiB))})
            world.signature = world.keys.sign(archive)
            world.archive_route = lambda request: world.wire.part_then_hold(archive,
                                                                            len(archive) // 2)
        elif at == "unpacking":
            files = {"Contents/Resources/data/%03d" % i: (0o644, MiB) for i in range(256)}
            world.serve_archive(good_archive(world, extra=files))
        else:
            world.serve_archive(good_archive(world))
            extra = ("--stop-at-install-step", at)
            if at == "moved-aside":
                extra += ("--no-rename-exchange",)
        program = start(extra=extra)
        pid = program.process.pid

        def reached():
            names = uf.leftovers(world.tmpdir)
            if at == "downloading":
                # Part of the archive is on disk and the rest is held back by the server.
                for name in names:
                    path = os.path.join(world.tmpdir, name, "archive.tar.gz")
                    if name.startswith("brelo_download_app") and os.path.exists(path) and \
                            os.path.getsize(path) >= MiB:
                        return True
                return False
            if at == "unpacking":
                return any(name.startswith("brelo_updated_app") and
                           os.path.exists(os.path.join(world.tmpdir, name, "Contents"))
                           for name in names)
            return uf.process_state(pid) == "T"
        harness.wait_until(reached, PATIENCE, interval=0.005, what="the moment " + at)
        os.kill(pid, signal.SIGSTOP)
        left = uf.leftovers(world.tmpdir)
        missing = not os.path.exists(world.bundle)
        beside = world.beside_bundle()
        os.kill(pid, signal.SIGKILL)
        program.process.wait(30)
        if not left:
            raise AssertionError("nothing of the update was in the temporary folder at " + at)
        if at == "moved-aside" and not (missing and beside):
            raise AssertionError("the bundle was not moved aside beside its place: %s" % beside)
        return program, {"left behind": len(left), "bundle missing": missing}
    return case


OLD, NEW = "old", "new"
INSTALLED = {"install": uf.install_prefix}

# (what, case, the installed bundle afterwards, extra room on a small volume or None[, how the
# world is installed])
CASES = [
    ("the disk fills up while unpacking", full_while_unpacking, OLD, 48 * MiB),
    ("the disk fills up while downloading", full_while_downloading, OLD, 32 * MiB),
    ("an endless archive body", endless_body, OLD, 512 * MiB),
    ("a Content-Length of 10^12", length_of_a_terabyte, OLD, 64 * MiB),
    ("the manifest dripped at 2 bytes a second", manifest_dripped, OLD, None),
    ("the archive dripped at 2 bytes a second", archive_dripped, OLD, None),
    ("a signed archive with only a README",
     refused_archive(lambda w: uf.tar_archive([("README", 0o644, b"read me\n")])), OLD, None),
    ("an empty signed archive", refused_archive(lambda w: uf.tar_archive([])), OLD, None),
    ("two top folders",
     refused_archive(lambda w: uf.tar_archive(
         uf.bundle_entries("A.app", w.new_bundle_files()) +
         uf.bundle_entries("B.app", {"Contents/Resources/x": (0o644, b"x")}))), OLD, None),
    ("an uncompressed tar",
     refused_archive(lambda w: uf.tar_archive(
         uf.bundle_entries("Orvane-2.7.0.app", w.new_bundle_files()), compression="")), OLD,
     None),
    ("a status line then silence, and a second endpoint that answers",
     silence_then_second_endpoint, NEW, None),
    ("kill -9 while downloading", killed("downloading"), OLD, None),
    ("kill -9 while unpacking", killed("unpacking"), OLD, None),
    ("kill -9 after unpacking, before the swap", killed("unpacked"), OLD, None),
    ("kill -9 after the swap, before the clean-up", killed("swapped"), NEW, None),
    ("an h2 server that holds, and a second endpoint that answers", preferring_h2("hold"), NEW,
     None),
    ("a silent h2 server, and a second endpoint that answers", preferring_h2("silent"), NEW,
     None),
    ("an endless chunked body on a small TMPDIR", endless_chunked_body, OLD, 48 * MiB),
    ("the archive in bursts of 1,100 bytes every 3.3 s", archive_in_bursts, OLD, None),
    ("an update naming another executable, then bin/orvane of the installed prefix",
     launcher_starts_what_the_update_names, NEW, None, INSTALLED),
    ("a signed bundle whose executable is an AArch64 program",
     refused_archive(lambda w: new_bundle_with(w, {"Contents/MacOS/orvane-launcher":
                                                   (0o755, uf.elf_header(183) + bytes(4096))})),
     OLD, None),
    ("a signed bundle whose executable is text without #!",
     refused_archive(lambda w: new_bundle_with(w, {"Contents/MacOS/orvane-launcher":
                                                   (0o755, b"echo 2.7.0\n")})),
     OLD, None),
    ("a signed bundle whose Contents/MacOS is a link to /usr/bin, its executable bash",
     refused_archive(lambda w: uf.tar_archive(
         uf.bundle_entries("Orvane-2.7.0.app", {
             "Contents/Info.plist": (0o644, (uf.PLIST % ("bash", uf.NEW_VERSION)).encode()),
             "Contents/Resources/version.txt": (0o644, b"2.7.0\n")}) +
         [("Orvane-2.7.0.app/Contents/MacOS", 0o777, uf.Link("/usr/bin"))])),
     OLD, None),
    ("kill -9 between the two moves of a file system without an exchange",
     killed("moved-aside"), OLD, None),
    ("an unpacked file replaced while the administrator's password is asked for",
     replaced_while_prompted, NEW, None),
    ("a new executable that cannot start at the relaunch", relaunch_cannot_start, OLD, None),
]


def next_start_is_clean(test, world, outcome, program):
    """The installed program starts and shows its window; its update task leaves nothing of
    an earlier update in the temporary folder."""
    world.offering = False
    asked = len(world.updates.logged("GET", uf.MANIFEST_PATH))
    if outcome == NEW and world.relaunched_pid() and program.process.poll() is not None and \
            program.process.returncode == 0:
        pid = world.relaunched_pid()  # the relaunch is the next start
        asked = 1  # the manifest request of the program it replaced
    else:
        if program.process.poll() is None:
            program.signal(signal.SIGTERM)
            program.wait(30)
        # Started as the desktop file starts it.
        pid = world.start(executable=world.launcher).process.pid
    world.window_of(pid)
    wait_requested(world, uf.MANIFEST_PATH, after=asked)
    harness.wait_until(lambda: not os.listdir(world.tmpdir), 30,
                       what="a clean temporary folder, not %s" % os.listdir(world.tmpdir))
    harness.wait_until(lambda: not world.beside_bundle(), 30,
                       what="nothing beside the bundle, not %s" % world.beside_bundle())


class UpdateFaults(unittest.TestCase):
    def test_every_case_ends_with_the_old_or_the_new_bundle_and_a_clean_start(self):
        sanitized = uf.sanitized(harness.binary("orvane-test-shell"))
        bundle_size = os.path.getsize(harness.binary("orvane-test-shell")) + 4 * MiB
        report = []
        only = os.environ.get("ORVANE_CASES")
        for what, case, outcome, room, *installed in harness.shard(CASES):
            if only and only not in what:
                continue
            with self.subTest(what):
                if room and not uf.volumes_possible():
                    self.skipTest("a small file system needs root or a user namespace")
                world = uf.UpdateWorld(volume_size=bundle_size + room if room else None,
                                       **(installed[0] if installed else {}))
                try:
                    before = uf.snapshot(world.bundle)

                    def start(endpoints=None, extra=(), env=None):
                        return world.start(endpoints, ("--update-limits", LIMITS) + tuple(extra),
                                           env=env)

                    started = time.monotonic()
                    program, figures = case(world, start)
                    # Only a killed program may be gone, or one whose case checked how it ended.
                    if outcome == OLD and program.process.poll() is not None and \
                            "status" not in figures:
                        self.assertLess(program.process.returncode, 0,
                                        "only a killed program may be gone")
                    if "ended after (s)" in figures:
                        # Ended by itself, within the window and what a loaded machine adds.
                        self.assertLess(figures["ended after (s)"], WINDOW + 20)
                    if "growth" in figures:
                        self.assertLess(figures.pop("growth"), 100 * MiB)
                        high_water = figures.pop("high_water")
                        if not sanitized:
                            self.assertLess(high_water, 300 * MiB)
                    next_start_is_clean(self, world, outcome, program)
                    # What the next start runs from (it put back a bundle that a move in two
                    # steps had left aside).
                    if outcome == OLD:
                        self.assertEqual(uf.snapshot(world.bundle), before)
                    else:
                        self.assertTrue(world.installed_is_new())
                    figures["seconds in all"] = round(time.monotonic() - started, 1)
                    report.append((what, outcome, figures))
                finally:
                    world.close()
        for what, outcome, figures in report:
            sys.stderr.write("%-62s %s %s\n" % (what, outcome, json.dumps(figures)))


def in_own_namespace():
    """As another user than root, the test runs again as root of a user and mount namespace
    of its own, where it may mount small file systems."""
    if os.geteuid() == 0 or os.environ.get("ORVANE_E2E_NAMESPACE") or not shutil.which("unshare"):
        return
    probe = subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "true"],
                           capture_output=True)
    if probe.returncode != 0:
        return
    os.environ["ORVANE_E2E_NAMESPACE"] = "1"
    os.execvp("unshare", ["unshare", "--user", "--map-root-user", "--mount", sys.executable] +
              sys.argv)


if __name__ == "__main__":
    in_own_namespace()
    unittest.main()
