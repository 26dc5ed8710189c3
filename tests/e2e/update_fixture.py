"""What the self-update end-to-end tests share: the program installed as a bundle in a session
of its own, a minisign key pair, the site, an update server, archives made to order, answers
that misbehave on the wire, and looks at the bundle, the temporary folder and the process."""

import base64
import ctypes
import hashlib
import io
import json
import os
import shlex
import shutil
import signal
import socket
import ssl
import struct
import subprocess
import tarfile
import threading
import time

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
PREFIXES = ("brelo_current_app", "brelo_updated_app", "brelo_download_app")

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

# The new bundle's executable. It records, before it becomes the test shell of the build tree:
# its arguments (NUL-separated), its process id (which exec keeps) and a copy of the
# window-state file, "done" last, and adds its process id to "starts". First of all, at the
# relaunch (the first start), it holds the old process (its parent) still, when that is still
# there, and records whether the program's bus name had an owner at that moment.
LAUNCHER = """#!/bin/sh
record={record}
if [ ! -e "$record/done" ] && kill -STOP $PPID 2>/dev/null; then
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
echo $$ >> "$record/starts"
: > "$record/done"
exec {shell} "$@"
"""

# A stand-in for pkexec: it runs the command with the test's own rights, once the test has done
# what it does while the password prompt is up ("prompt-up" made, "go" awaited).
ELEVATOR = """#!/bin/sh
record={record}
: > "$record/prompt-up"
tries=0
while [ ! -e "$record/go" ] && [ $tries -lt 1200 ]; do sleep 0.05; tries=$((tries + 1)); done
exec "$@"
"""

# The layout below a prefix, as `cmake --install` makes it.
BUNDLE_IN_PREFIX = os.path.join("lib", "orvane", "Orvane.app")
HELPER_IN_BUNDLE = os.path.join("Contents", "Helpers", "orvane-update-helper")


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
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass


def volumes_possible():
    """Whether this process may mount a small file system of its own (as root, or in a user
    namespace where it is root)."""
    return os.geteuid() == 0


def mount_volume(path, size):
    os.makedirs(path)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d,mode=0755" % size, "tmpfs", path],
                   check=True, capture_output=True)


def sanitized(executable):
    """Whether the program was built with the address sanitizer (its memory is larger)."""
    with open(executable, "rb") as f:
        return b"AddressSanitizer" in f.read()


def free_bytes(path):
    st = os.statvfs(path)
    return st.f_bavail * st.f_frsize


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

    def sign(self, data, trusted_comment="timestamp:1714564800\tversion:" + NEW_VERSION):
        """The manifest's form of a signature: base64 of the .minisig file's text."""
        path = os.path.join(self.folder, "signed")
        with open(path, "wb") as f:
            f.write(data)
        subprocess.run(["minisign", "-S", "-s", self.secret, "-m", path, "-x", path + ".minisig",
                        "-t", trusted_comment], check=True, capture_output=True,
                       stdin=subprocess.DEVNULL)
        with open(path + ".minisig", "rb") as f:
            return base64.b64encode(f.read()).decode()


def tar_archive(entries, compression="gz"):
    """A tar archive of `entries`: (path, mode, bytes) for files, (path, mode, None) for
    folders, (path, mode, Link(target)) for symbolic links, in that order; gzip-compressed
    unless `compression` is ""."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w:" + compression, format=tarfile.PAX_FORMAT) as tar:
        for path, mode, data in entries:
            info = tarfile.TarInfo(path)
            info.mode, info.mtime = mode, 1700000000
            if data is None:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            elif isinstance(data, Link):
                info.type, info.linkname = tarfile.SYMTYPE, data.target
                tar.addfile(info)
            elif isinstance(data, int):
                # A file of that many zero bytes, streamed rather than held.
                info.size = data
                tar.addfile(info, Zeros(data))
            else:
                info.size = len(data)
                tar.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


class Link:
    def __init__(self, target):
        self.target = target


def elf_header(machine):
    """The first 64 bytes of a 64-bit little-endian ELF executable for `machine` (183 is AArch64),
    with no program headers."""
    return (b"\x7fELF\x02\x01\x01" + bytes(9) +
            struct.pack("<HHIQQQIHHHHHH", 2, machine, 1, 0x400000, 0, 0, 0, 64, 56, 0, 64, 0, 0))


class Zeros(io.RawIOBase):
    def __init__(self, size):
        self.left = size

    def readable(self):
        return True

    def readinto(self, buffer):
        n = min(len(buffer), self.left)
        buffer[:n] = bytes(n)
        self.left -= n
        return n


def bundle_entries(top, files):
    """The folders and files of a bundle below `top`: `files` maps paths to (mode, bytes)."""
    folders = {top}
    for path in files:
        parts = path.split("/")[:-1]
        for i in range(1, len(parts) + 1):
            folders.add(top + "/" + "/".join(parts[:i]))
    entries = [(folder, 0o755, None) for folder in sorted(folders)]
    entries += [(top + "/" + path, mode, data) for path, (mode, data) in sorted(files.items())]
    return entries


def bundle_archive(top, files):
    """A gzip tar of a bundle: `files` maps paths below the top folder to (mode, bytes)."""
    return tar_archive(bundle_entries(top, files))


def cmake_install(prefix, *more):
    done = subprocess.run(["cmake", "--install", harness.BINARY_DIR, "--prefix", prefix] +
                          list(more), capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("cmake --install failed:\n" + done.stdout + done.stderr)


def install_prefix(root):
    """`cmake --install` into <root>/prefix with the test shell in orvane's place: the bundle
    and bin/orvane, the launcher that starts it."""
    prefix = os.path.join(root, "prefix")
    cmake_install(prefix)
    # cmake --install skips a file whose source is not newer than what is there, and the test
    # shell may have been linked before orvane.
    os.remove(os.path.join(prefix, BUNDLE_IN_PREFIX, "Contents", "MacOS", "orvane"))
    cmake_install(prefix, "--component", "test-shell")
    return os.path.join(prefix, BUNDLE_IN_PREFIX), os.path.join(prefix, "bin", "orvane")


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
                    digest = hashlib.file_digest(f, "sha256").hexdigest()
            entries[os.path.relpath(path, root)] = (info.st_mode, info.st_mtime_ns, digest)
    return entries


def leftovers(tmpdir):
    return sorted(name for name in os.listdir(tmpdir) if name.startswith(PREFIXES))


def open_paths(pid):
    """The paths of the files and folders the process holds open."""
    paths = []
    try:
        for fd in os.listdir("/proc/%d/fd" % pid):
            try:
                paths.append(os.readlink("/proc/%d/fd/%s" % (pid, fd)))
            except OSError:
                pass
    except OSError:
        pass
    return paths


def memory(pid):
    """(resident, peak resident) in bytes, from /proc."""
    values = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0]) * 1024
    return values.get("VmRSS", 0), values.get("VmHWM", 0)


def process_state(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("State:"):
                    return line.split()[1]
    except OSError:
        return None
    return None


class Wire:
    """Answers that misbehave on the wire, as harness.Raw routes. Each records when the
    client hung up in `hung_up` (a list of times) and may be held with `hold`."""

    def __init__(self):
        self.hung_up = []
        self.release = threading.Event()

    def _head(self, handler, status, headers):
        handler.send_response(status)
        for name, value in headers.items():
            handler.send_header(name, value)
        handler.send_header("Connection", "close")
        handler.end_headers()

    def _wait_for_hang_up(self, handler, timeout=120):
        handler.connection.settimeout(timeout)
        try:
            while handler.connection.recv(1):
                pass
            self.hung_up.append(time.monotonic())
        except OSError:
            self.hung_up.append(time.monotonic())

    def drip(self, data, rate, headers=None):
        """The body `rate` bytes a second, with its length announced."""
        def write(handler):
            self._head(handler, 200, dict(headers or {}, **{"Content-Length": str(len(data))}))
            try:
                for i in range(len(data)):
                    handler.wfile.write(data[i:i + 1])
                    time.sleep(1.0 / rate)
            except OSError:
                self.hung_up.append(time.monotonic())
        return harness.Raw(write)

    def endless(self, content_length=None, rate=None, chunk=256 * 1024, chunked=False):
        """Zeros without end, with a length announced or none at all (the body ending with the
        connection, or `chunked`), as fast as they go or `rate` bytes a second."""
        def write(handler):
            headers = {"Content-Type": "application/gzip"}
            if content_length is not None:
                headers["Content-Length"] = str(content_length)
            if chunked:
                headers["Transfer-Encoding"] = "chunked"
            self._head(handler, 200, headers)
            block = bytes(chunk)
            if chunked:
                block = b"%x\r\n" % chunk + block + b"\r\n"
            started = time.monotonic()
            sent = 0
            try:
                while True:
                    handler.wfile.write(block)
                    sent += len(block)
                    if rate:
                        time.sleep(max(0.0, started + sent / rate - time.monotonic()))
            except OSError:
                self.hung_up.append(time.monotonic())
        return harness.Raw(write)

    def bursts(self, data, size, every):
        """`data` with its length announced, `size` bytes at a time, one burst every `every`
        seconds."""
        def write(handler):
            self._head(handler, 200, {"Content-Length": str(len(data))})
            try:
                for i in range(0, len(data), size):
                    handler.wfile.write(data[i:i + size])
                    handler.wfile.flush()
                    # Between bursts, a hang-up is seen at once.
                    handler.connection.settimeout(every)
                    try:
                        if not handler.connection.recv(1):
                            break
                    except socket.timeout:
                        pass
            except OSError:
                pass
            self.hung_up.append(time.monotonic())
        return harness.Raw(write)

    def stream(self, data, chunk=256 * 1024):
        """`data` as fast as it goes, with no length announced: the body ends with the
        connection."""
        def write(handler):
            self._head(handler, 200, {"Content-Type": "application/gzip"})
            try:
                for i in range(0, len(data), chunk):
                    handler.wfile.write(data[i:i + chunk])
            except OSError:
                self.hung_up.append(time.monotonic())
        return harness.Raw(write)

    def status_then_silence(self):
        def write(handler):
            handler.wfile.write(b"HTTP/1.1 200 OK\r\n")
            self._wait_for_hang_up(handler)
        return harness.Raw(write)

    def part_then_hold(self, data, part):
        """The first `part` bytes of `data` with its whole length announced, then nothing
        until released or hung up on."""
        def write(handler):
            self._head(handler, 200, {"Content-Length": str(len(data))})
            try:
                handler.wfile.write(data[:part])
            except OSError:
                self.hung_up.append(time.monotonic())
                return
            self._wait_for_hang_up(handler)
        return harness.Raw(write)


class H2Server:
    """A TLS server on 127.0.0.1 that prefers HTTP/2 by ALPN ("h2", then "http/1.1") and then
    misbehaves: `hold` sends the status line of an HTTP/1.1 answer and nothing more, `silent`
    sends nothing. It keeps the protocol each connection settled on and when the client hung up."""

    def __init__(self, certificates, behaviour):
        self.protocols = []
        self.accepted = []
        self.hung_up = []
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(certificates.cert, certificates.key)
        self.context.set_alpn_protocols(["h2", "http/1.1"])
        self.behaviour = behaviour
        self.socket = socket.create_server(("127.0.0.1", 0))
        self.url = "https://127.0.0.1:%d/" % self.socket.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(connection,), daemon=True).start()

    def _serve(self, connection):
        self.accepted.append(time.monotonic())
        try:
            with self.context.wrap_socket(connection, server_side=True) as tls:
                self.protocols.append(tls.selected_alpn_protocol())
                tls.settimeout(120)
                tls.recv(65536)  # the request (or the HTTP/2 preface)
                if self.behaviour == "hold":
                    tls.sendall(b"HTTP/1.1 200 OK\r\n")
                while tls.recv(65536):
                    pass
        except OSError:
            pass
        self.hung_up.append(time.monotonic())

    def close(self):
        self.socket.close()


class UpdateWorld:
    """One session with the program installed below a prefix as lib/orvane/Orvane.app (its
    executable a copy of the test shell, its helper the build's), with bin/orvane, the
    launcher, a key pair, the site and an update server. With `volume_size`, the prefix and the
    temporary folder lie on a file system of their own of that size. The manifest offers 2.7.0
    while `offering` is set, and nothing (204) afterwards."""

    def __init__(self, volume_size=None, install=None):
        become_subreaper()
        self.session = harness.Session()
        root = os.path.realpath(self.session.root)  # the program refuses a linked path
        self.root = root
        self.volume = None
        if volume_size:
            self.volume = os.path.join(root, "volume")
            mount_volume(self.volume, volume_size)
        base = self.volume or root
        self.tmpdir = os.path.join(base, "tmp")
        self.record = os.path.join(root, "record")
        self.shell = os.path.abspath(harness.binary("orvane-test-shell"))
        for folder in (self.tmpdir, self.record):
            os.makedirs(folder)
        if install:
            # `install(root)` lays the program out and gives its bundle and the executable to
            # start it by.
            self.bundle, self.executable = install(root)
            self.launcher = self.executable
        else:
            self.bundle = os.path.join(base, BUNDLE_IN_PREFIX)
            self.executable = os.path.join(self.bundle, "Contents", "MacOS", "orvane-test-shell")
            self.launcher = os.path.join(base, "bin", "orvane")
            os.makedirs(os.path.dirname(self.executable))
            os.makedirs(os.path.join(self.bundle, "Contents", "Resources"))
            os.makedirs(os.path.dirname(os.path.join(self.bundle, HELPER_IN_BUNDLE)))
            os.makedirs(os.path.dirname(self.launcher))
            shutil.copy2(self.shell, self.executable)
            shutil.copy2(harness.binary("src/orvane-update-helper"),
                         os.path.join(self.bundle, HELPER_IN_BUNDLE))
            shutil.copy2(harness.binary("bin/orvane"), self.launcher)
            with open(os.path.join(self.bundle, "Contents", "Info.plist"), "w") as f:
                f.write(PLIST % ("orvane-test-shell", CURRENT_VERSION))
            with open(os.path.join(self.bundle, "Contents", "Resources", "version.txt"), "w") as f:
                f.write(CURRENT_VERSION + "\n")
        self.state_file = os.path.join(self.session.env["XDG_CONFIG_HOME"], IDENTIFIER,
                                       ".window-state.json")
        self.keys = Keys(os.path.join(root, "keys"))
        self.site = shell_session.site(self.session, {"/": shell_session.reporting_page(
            "report({ loaded: [innerWidth, innerHeight] });")})
        self.offering = True
        self.manifest_route = None  # a callable answering the manifest request instead
        self.archive_route = None  # a callable answering the archive request
        self.signature = ""
        self.wire = Wire()
        self.updates = self.session.serve(routes={MANIFEST_PATH: self.manifest,
                                                  ARCHIVE_PATH: self.download})
        self.programs = []

    # -- the server ------------------------------------------------------------------------------
    def manifest_body(self):
        return {"version": NEW_VERSION, "notes": "Test release", "pub_date": "2024-05-01T12:00:00Z",
                "platforms": {"linux-x86_64": {"signature": self.signature,
                                               "url": self.updates.url + ARCHIVE_PATH.lstrip("/")}}}

    def manifest(self, request):
        if not self.offering:
            return 204, {}, b""
        if self.manifest_route:
            return self.manifest_route(request)
        return 200, {"Content-Type": "application/json"}, json.dumps(self.manifest_body())

    def download(self, request):
        # One offer per world: a relaunched program finds nothing newer.
        self.offering = False
        return self.archive_route(request)

    def serve_archive(self, data, signed=None):
        """Serves `data` as the archive, signed over `signed` (the data itself by default)."""
        self.signature = self.keys.sign(data if signed is None else signed)
        self.archive_route = lambda request: (200, {"Content-Type": "application/gzip"}, data)

    # -- the program -----------------------------------------------------------------------------
    def arguments(self, endpoints=None, extra=()):
        args = ["--content-address", self.site.url]
        for endpoint in endpoints or [self.updates.url + MANIFEST_TEMPLATE]:
            args += ["--update-endpoint", endpoint]
        return args + ["--update-pubkey", self.keys.pubkey, "--ca-file",
                       self.session.certificates.ca] + list(extra)

    def start(self, endpoints=None, extra=(), executable=None, env=None):
        program = self.session.start([executable or self.executable] +
                                     self.arguments(endpoints, extra),
                                     dict(env or {}, TMPDIR=self.tmpdir))
        self.programs.append(program)
        return program

    def elevator(self):
        """The stand-in for pkexec, written for this world."""
        path = os.path.join(self.root, "pkexec")
        with open(path, "w") as f:
            f.write(ELEVATOR.format(record=shlex.quote(self.record)))
        os.chmod(path, 0o755)
        return path

    def beside_bundle(self):
        """What lies in the bundle's folder besides the bundle: a backup of a move in two steps
        while it runs."""
        return sorted(set(os.listdir(os.path.dirname(self.bundle))) - {"Orvane.app"})

    def installed_executable(self):
        """The executable that the installed bundle's Info.plist names."""
        with open(os.path.join(self.bundle, "Contents", "Info.plist")) as f:
            text = f.read()
        name = text.split("<key>CFBundleExecutable</key>")[1].split("<string>")[1].split("<")[0]
        return os.path.join(self.bundle, "Contents", "MacOS", name)

    def window_of(self, pid, timeout=45):
        """A visible window of the title that the process `pid` owns."""
        def search():
            found = self.session.x("xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE)
            for window in found.split():
                if self.session.x("xdotool", "getwindowpid", window).strip() == str(pid):
                    return int(window)
            return None
        return harness.wait_until(search, timeout, what="the window of process %d" % pid)

    def window_pids(self):
        """The processes that own a visible window of the title."""
        found = self.session.x("xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE)
        pids = set()
        for window in found.split():
            pid = self.session.x("xdotool", "getwindowpid", window).strip()
            if pid.isdigit():
                pids.add(int(pid))
        return pids

    def relaunched_pid(self):
        try:
            with open(os.path.join(self.record, "pid")) as f:
                return int(f.read())
        except (OSError, ValueError):
            return None

    def update_over(self, program):
        """True once the program holds nothing in the temporary folder and nothing of an update
        is left there: every folder of a running update is held open."""
        if program.process.poll() is not None:
            return True
        held = [p for p in open_paths(program.process.pid) if p.startswith(self.tmpdir + "/")]
        return not held and not leftovers(self.tmpdir) and not self.beside_bundle()

    def new_bundle_files(self, marker=""):
        launcher = LAUNCHER.format(record=shlex.quote(self.record), identifier=IDENTIFIER,
                                   state=shlex.quote(self.state_file), shell=shlex.quote(self.shell))
        return {
            "Contents/Info.plist": (0o644, (PLIST % ("orvane-launcher", NEW_VERSION)).encode()),
            "Contents/MacOS/orvane-launcher": (0o755, launcher.encode()),
            "Contents/Resources/version.txt": (0o644, (NEW_VERSION + marker + "\n").encode()),
        }

    def installed_is_new(self):
        """The bundle holds exactly the files of the signed new one, with their modes."""
        expected = self.new_bundle_files()
        found = {}
        for folder, _, names in os.walk(self.bundle):
            for name in names:
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    found[os.path.relpath(path, self.bundle)] = (os.lstat(path).st_mode & 0o777,
                                                                 f.read())
        return found == expected

    def end_all(self):
        # The relaunched program first: it holds the standard streams of the program it replaced.
        pid = self.relaunched_pid()
        if pid:
            end_process(pid)
        for program in self.programs:
            program.stop()

    def close(self):
        self.end_all()
        if self.volume:
            subprocess.run(["umount", "-l", self.volume], check=False)
        self.session.close()
