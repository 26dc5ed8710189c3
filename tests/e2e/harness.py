"""End-to-end harness: a private desktop per test (Xvfb, its own session bus, optionally
openbox), a local HTTPS site with a certificate made for the test, and helpers to run a
program and look at its windows.

Run with Debian's /usr/bin/python3 (it has gi and dbus)."""

import http.server
import json
import os
import queue
import shutil
import signal
import socket
import ssl
import subprocess
import tempfile
import threading
import time

SESSION_BUS_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                                  "session-bus.conf")
BINARY_DIR = os.environ.get("ORVANE_BINARY_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build", "dev"))


def binary(name):
    for sub in ("tests/e2e", "tests", "bench", ""):
        path = os.path.join(BINARY_DIR, sub, name)
        if os.path.exists(path):
            return path
    raise FileNotFoundError(name + " is not built under " + BINARY_DIR)


def wait_until(predicate, timeout=10.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("timed out waiting for " + what)
        time.sleep(interval)


def shard(cases):
    """The rows of a table of cases this run takes: with ORVANE_SHARD=k/n, every n-th row from
    the k-th (k from 1), so that n runs side by side share the table; without it, every row."""
    part = os.environ.get("ORVANE_SHARD")
    if not part:
        return list(cases)
    k, n = (int(x) for x in part.split("/"))
    return [case for i, case in enumerate(cases) if i % n == k - 1]


class Certificates:
    """A CA and a server certificate for 127.0.0.1, ::1, localhost and 127.0.0.1.attacker.test (a
    foreign host that merely starts like the local address), made with the openssl command."""

    def __init__(self, folder):
        self.ca = os.path.join(folder, "ca.pem")
        self.ca_key = os.path.join(folder, "ca.key")
        self.cert = os.path.join(folder, "server.pem")
        self.key = os.path.join(folder, "server.key")
        run = lambda *args: subprocess.run(args, check=True, capture_output=True, cwd=folder)
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
            "-subj", "/CN=Orvane Test CA", "-keyout", self.ca_key, "-out", self.ca,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        csr = os.path.join(folder, "server.csr")
        run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
            "-keyout", self.key, "-out", csr)
        ext = os.path.join(folder, "server.ext")
        with open(ext, "w") as f:
            f.write("subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost,DNS:127.0.0.1.attacker.test\n"
                    "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
        run("openssl", "x509", "-req", "-in", csr, "-CA", self.ca, "-CAkey", self.ca_key,
            "-CAcreateserial", "-days", "2", "-extfile", ext, "-out", self.cert)


class Request:
    def __init__(self, method, path, headers, body):
        self.method, self.path, self.headers, self.body = method, path, headers, body

    def header(self, name):
        for key, value in self.headers.items():
            if key.lower() == name.lower():
                return value
        return None

    def __repr__(self):
        return "%s %s" % (self.method, self.path)


class Raw:
    """A route's answer that writes itself: `write(handler)` sends the status line, the headers
    and the body over the handler's connection, however slowly or strangely it likes."""

    def __init__(self, write):
        self.write = write


class HttpsServer:
    """Serves files of a folder, or handler functions by path, over HTTPS on 127.0.0.1 (or
    another loopback address, such as ::1), and logs every request (method, path, headers,
    body)."""

    def __init__(self, certificates, folder=None, routes=None, host="127.0.0.1"):
        self.folder = folder
        self.routes = dict(routes or {})
        self.requests = []
        self.lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def handle_any(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                request = Request(self.command, self.path, dict(self.headers.items()), body)
                with server.lock:
                    server.requests.append(request)
                answer = server.answer(request)
                if isinstance(answer, Raw):
                    self.close_connection = True
                    answer.write(self)
                    return
                status, headers, content = answer
                self.send_response(status)
                for key, value in headers.items():
                    self.send_header(key, value)
                self.send_header("Content-Length", str(len(content)))
                self.end_headers()
                self.wfile.write(content)

            do_GET = do_POST = do_PUT = do_OPTIONS = do_HEAD = handle_any

        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificates.cert, certificates.key)

        class Server(http.server.ThreadingHTTPServer):
            address_family = socket.AF_INET6 if ":" in host else socket.AF_INET
            daemon_threads = True

            def get_request(self):
                # The handshake is made in the connection's own thread: a client slow to make
                # it (the program's update check and its page load come at once) holds up only
                # its own connection, never the accepting of the others.
                sock, address = self.socket.accept()
                return context.wrap_socket(sock, server_side=True,
                                           do_handshake_on_connect=False), address

            def handle_error(self, request, client_address):
                pass

        self.httpd = Server((host, 0), Handler)
        self.port = self.httpd.server_address[1]
        self.url = "https://%s:%d/" % ("[%s]" % host if ":" in host else host, self.port)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def answer(self, request):
        path = request.path.split("?")[0]
        if path in self.routes:
            result = self.routes[path](request)
            if isinstance(result, Raw):
                return result
            if isinstance(result, (str, bytes)):
                result = (200, {"Content-Type": "text/html; charset=utf-8"}, result)
            status, headers, content = result
            return status, headers, content.encode() if isinstance(content, str) else content
        if self.folder:
            name = os.path.join(self.folder, path.lstrip("/") or "index.html")
            if os.path.isdir(name):
                name = os.path.join(name, "index.html")
            if os.path.isfile(name):
                kind = "text/html; charset=utf-8" if name.endswith(".html") else "application/octet-stream"
                with open(name, "rb") as f:
                    return 200, {"Content-Type": kind}, f.read()
        return 404, {"Content-Type": "text/plain"}, b"not found"

    def logged(self, method=None, path=None):
        with self.lock:
            return [r for r in self.requests
                    if (method is None or r.method == method) and (path is None or r.path == path)]

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Program:
    """A running program: its output lines (stdout parsed as JSON where it is), status."""

    def __init__(self, args, env, cwd):
        self.args = args
        self.process = subprocess.Popen(args, env=env, cwd=cwd, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.lines = []
        self.events = []
        self.stderr_lines = []
        self.lock = threading.Lock()
        self.cursor = 0
        threading.Thread(target=self._read, args=(self.process.stdout, False), daemon=True).start()
        threading.Thread(target=self._read, args=(self.process.stderr, True), daemon=True).start()

    def _read(self, stream, is_stderr):
        for raw in iter(stream.readline, b""):
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self.lock:
                if is_stderr:
                    self.stderr_lines.append(line)
                    continue
                self.lines.append(line)
                try:
                    self.events.append(json.loads(line))
                except ValueError:
                    pass

    @property
    def stderr(self):
        with self.lock:
            return "\n".join(self.stderr_lines)

    def all_events(self, **match):
        with self.lock:
            return [e for e in self.events if all(e.get(k) == v for k, v in match.items())]

    def wait_event(self, timeout=15.0, after=0, predicate=None, **match):
        """The first event from index `after` on that has the given fields."""
        def find():
            with self.lock:
                for e in self.events[after:]:
                    if all(e.get(k) == v for k, v in match.items()) and (predicate is None or predicate(e)):
                        return e
            if self.process.poll() is not None:
                time.sleep(0.2)  # let the readers catch the last lines
                with self.lock:
                    for e in self.events[after:]:
                        if all(e.get(k) == v for k, v in match.items()) and (predicate is None or predicate(e)):
                            return e
                raise AssertionError("program ended (%s) before %r\nstderr:\n%s" %
                                     (self.process.returncode, match, self.stderr))
            return None
        return wait_until(find, timeout, what="event %r" % match)

    def mark(self):
        with self.lock:
            return len(self.events)

    def command(self, line, timeout=10.0):
        """Sends a command on standard input and returns its answer."""
        after = self.mark()
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()
        return self.wait_event(timeout, after=after, event="done", command=line)

    def state(self):
        after = self.mark()
        self.command("state")
        return self.wait_event(after=after, event="state")

    def wait(self, timeout=15.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("%s did not end within %ss\nstderr:\n%s" %
                                 (self.args[0], timeout, self.stderr))

    def signal(self, number):
        self.process.send_signal(number)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(5)
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            try:
                stream.close()
            except OSError:
                pass


class Session:
    """One test's private world: temp HOME and XDG folders, Xvfb, a session bus, optionally
    openbox, the certificates, and the programs and servers it started."""

    def __init__(self, window_manager=False, screen="1920x1080x24", scale=None):
        self.root = tempfile.mkdtemp(prefix="orvane-e2e-")
        self.home = os.path.join(self.root, "home")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                 "XDG_RUNTIME_DIR", "GDK_SCALE", "XAUTHORITY")}
        xdg = {"XDG_CONFIG_HOME": ".config", "XDG_DATA_HOME": ".local/share",
               "XDG_CACHE_HOME": ".cache", "XDG_STATE_HOME": ".local/state"}
        for key, sub in xdg.items():
            self.env[key] = os.path.join(self.home, sub)
            os.makedirs(self.env[key])
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
        self.env.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(
            os.path.dirname(os.path.abspath(__file__)), "lsan.supp"))
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=runtime, NO_AT_BRIDGE="1",
                        WEBKIT_DISABLE_DMABUF_RENDERER="1", GDK_BACKEND="x11",
                        LIBGL_ALWAYS_SOFTWARE="1", GTK_A11Y="none")
        if scale:
            self.env["GDK_SCALE"] = str(scale)
        self.processes = []
        self.programs = []
        self.servers = []
        self._certificates = None
        try:
            self._start_xvfb(screen)
            self._start_bus()
            if window_manager:
                self._start_openbox()
        except Exception:
            self.close()
            raise

    # -- the desktop ------------------------------------------------------------------------
    def _start_xvfb(self, screen):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen,
                                 "-nolisten", "tcp", "-noreset"],
                                pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.processes.append(xvfb)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def _start_bus(self):
        # A bus that starts no services on demand: what it started (the accessibility bus that
        # the web engine asks for, say) would outlive it.
        address = "unix:path=" + os.path.join(self.root, "bus")
        bus = subprocess.Popen(["dbus-daemon", "--config-file=" + SESSION_BUS_CONFIG, "--nofork",
                                "--nopidfile", "--address=" + address, "--print-address"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env)
        self.processes.append(bus)
        bus.stdout.readline()  # printed once the bus listens
        bus.stdout.close()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_openbox(self):
        openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(openbox)
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x("xprop", "-root",
                                                                        "_NET_SUPPORTING_WM_CHECK"),
                   what="openbox")

    # -- certificates and servers -------------------------------------------------------------
    @property
    def certificates(self):
        if self._certificates is None:
            folder = os.path.join(self.root, "tls")
            os.makedirs(folder)
            self._certificates = Certificates(folder)
        return self._certificates

    def serve(self, folder=None, routes=None, host="127.0.0.1"):
        server = HttpsServer(self.certificates, folder, routes, host)
        self.servers.append(server)
        return server

    # -- programs ------------------------------------------------------------------------------
    def start(self, args, extra_env=None):
        env = dict(self.env)
        env.update(extra_env or {})
        program = Program(args, env, self.home)
        self.programs.append(program)
        return program

    def page_scripts(self, content_address):
        """Writes the page scripts that Orvane's window gets on that site (orvane-page-scripts);
        gives the file's path, for bare-webview's --user-scripts."""
        path = os.path.join(self.root, "page_scripts.json")
        subprocess.run([binary("orvane-page-scripts"), path, "--content-address", content_address],
                       env=self.env, check=True)
        return path

    def run(self, args, timeout=30.0, extra_env=None):
        """Runs a program to its end; gives (status, stdout, stderr)."""
        env = dict(self.env)
        env.update(extra_env or {})
        done = subprocess.run(args, env=env, cwd=self.home, capture_output=True, timeout=timeout)
        return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")

    def notification_server(self, *options):
        """A recording notification server on this session's bus, once it owns its name.
        `options` are the server's own ("--silent", "--delay", "2", ...)."""
        args = ["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                 "notification_server.py")]
        server = self.start(args + list(options))
        server.wait_event(ready=True)
        return server

    def probe(self, url, *more):
        return self.start([binary("orvane-gtk-probe"), "--url", url,
                           "--ca-file", self.certificates.ca] + list(more))

    # -- X11 helpers ---------------------------------------------------------------------------
    def x(self, *args, check=False):
        done = subprocess.run(args, env=self.env, capture_output=True, timeout=10)
        if check and done.returncode != 0:
            raise RuntimeError("%s failed: %s" % (args[0], done.stderr.decode()))
        return done.stdout.decode("utf-8", "replace")

    def find_window(self, name, timeout=15.0):
        """The X id of the first visible window whose title is `name`."""
        def search():
            out = self.x("xdotool", "search", "--onlyvisible", "--name", "^%s$" % name).split()
            return int(out[0]) if out else None
        return wait_until(search, timeout, what="window " + name)

    def window_geometry(self, window):
        """Client-area geometry from xwininfo: (x, y, width, height) in root coordinates."""
        info = self.x("xwininfo", "-id", str(window))
        values = {}
        for line in info.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                if line.startswith(key + ":"):
                    values[key] = int(line.split(":")[1])
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"],
                values["Width"], values["Height"])

    def window_title(self, window):
        out = self.x("xprop", "-id", str(window), "_NET_WM_NAME")
        return out.split("=", 1)[1].strip().strip('"') if "=" in out else None

    def window_property(self, window, name):
        return self.x("xprop", "-id", str(window), name)

    def xdotool(self, *args):
        return self.x("xdotool", *[str(a) for a in args], check=True)

    def send_keys(self, window, *keys):
        self.xdotool("windowactivate", "--sync", window)
        for key in keys:
            self.xdotool("key", "--clearmodifiers", key)

    def screenshot(self, path):
        self.x("import", "-window", "root", path, check=True)
        return path

    # -- the end -------------------------------------------------------------------------------
    def close(self):
        for program in self.programs:
            program.stop()
        for server in self.servers:
            server.close()
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(5)
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def page(body_script, head=""):
    """An HTML page whose first script is `body_script`."""
    return ("<!doctype html><html><head><meta charset='utf-8'>%s<script>%s</script></head>"
            "<body><p>probe page</p></body></html>" % (head, body_script))


def report(expression):
    """Script that posts JSON.stringify(expression) through the message handler."""
    return "window.webkit.messageHandlers.ipc.postMessage(JSON.stringify(%s));" % expression
