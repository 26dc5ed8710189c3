#!/usr/bin/python3
"""Memory under floods of wrong-key requests: one page of the hosted site sends N small requests
to the ipc scheme with a wrong invoke key (none is ever answered), then another page of it sends
M large ones (16 MiB each, one after the other), then the window goes on to a third. Prints, for
each flood, the resident memory of the program (and of the engine's web process) before it, at
its peak while the requests arrive, once the program has settled after the last one, and once the
page has gone.

    ORVANE_BINARY_DIR=build/release bench/wrong_key_flood.py [small requests] [large requests]
"""
import json
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402
import shell_session  # noqa: E402

LARGE_BYTES = 16 << 20

# Flood `flood` of FLOODS ([requests, body bytes, one after the other]), once the runner says go;
# the next page of the site comes once it says so.
FLOOD = """
const flood = Number(new URLSearchParams(location.search).get('flood') || 0);
const [requests, bytes, inTurn] = FLOODS[flood] || [0, 0, false];
const headers = { 'Content-Type': 'application/json', 'Brelo-Callback': '1', 'Brelo-Error': '2',
                  'Brelo-Invoke-Key': 'wrong-key-0123456789' };
const send = (i, body) => fetch('ipc://localhost/plugin%3Aapp%7Cname',
                                { method: 'POST', body: body || '{"n":' + i + '}', headers })
  .catch(() => null);
// In turn: each until it is given up, or for a quarter of a second while it is held.
const pause = () => new Promise((resolve) => setTimeout(resolve, 250));
const run = async () => {
  const body = bytes ? new Uint8Array(bytes) : null;
  for (let i = 0; i < requests; ++i) {
    if (inTurn) await Promise.race([send(i, body), pause()]); else send(i, body);
  }
};
report({ ready: flood })
  .then(() => flood < FLOODS.length || new Promise(() => {}))
  .then(() => fetch('/go?flood=' + flood)).then(run)
  .then(() => fetch('/leave?flood=' + flood))
  .then(() => { location.href = '/?flood=' + (flood + 1); });
"""

def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def descendants(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
            found.extend(descendants(int(entry)))
    return found


def web_process(pid):
    for child in descendants(pid):
        try:
            with open("/proc/%d/comm" % child) as comm:
                if comm.read().strip() == "WebKitWebProces":
                    return child
        except OSError:
            pass
    return None


def main():
    small = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
    large = int(sys.argv[2]) if len(sys.argv) > 2 else 64
    floods = [[small, 0, False], [large, LARGE_BYTES, True]]
    gates = {}

    def held(name):
        def answer(request):
            flood = request.path.rsplit("=", 1)[1]
            gates.setdefault((name, flood), threading.Event()).wait(600)
            return 204, {}, b""
        return answer

    def release(name, flood):
        gates.setdefault((name, str(flood)), threading.Event()).set()

    with harness.Session() as session:
        page = "const FLOODS = %s;\n%s" % (json.dumps(floods), FLOOD)
        server = shell_session.site(session, {"/": lambda r: shell_session.reporting_page(page)},
                                    {"/go": held("go"), "/leave": held("leave")})
        shell = shell_session.start_shell(session, server)
        pid = shell.process.pid
        mib = lambda kib: kib / 1024
        arrived_before = 0
        for number, (requests, size, _) in enumerate(floods):
            shell_session.wait_report(server, lambda r, n=number: r.get("ready") == n, program=shell)
            web = web_process(pid)
            measure = lambda: (rss_kib(pid), rss_kib(web) if web else 0)
            before = measure()
            peak = list(before)
            release("go", number)
            wanted = arrived_before + requests

            def arrived():
                now = measure()
                for i in (0, 1):
                    peak[i] = max(peak[i], now[i])
                return shell.stderr.count("did not match") >= wanted
            harness.wait_until(arrived, timeout=600, interval=0.1, what="every request at the bridge")
            arrived_before = wanted
            # The engine's messages about the requests drain after the last one arrived.
            settled, steady = measure(), 0
            deadline = time.monotonic() + 30
            while steady < 10 and time.monotonic() < deadline:
                time.sleep(0.2)
                now = measure()
                steady = steady + 1 if now[0] >= settled[0] else 0
                settled = now
            flooded = settled
            release("leave", number)  # the page goes: the window loads another page of the site
            shell_session.wait_report(server, lambda r, n=number: r.get("ready") == n + 1, program=shell)
            gone = measure()
            print("wrong-key requests: %d of %s" % (
                requests, "%d MiB each" % (size >> 20) if size else "a few bytes"))
            for name, i in (("program", 0), ("web process", 1)):
                print("  %-12s before %7.1f MiB  peak %7.1f (+%.1f)  settled %7.1f (+%.1f)  page gone %7.1f"
                      % (name, mib(before[i]), mib(peak[i]), mib(peak[i] - before[i]), mib(flooded[i]),
                         mib(flooded[i] - before[i]), mib(gone[i])), flush=True)


if __name__ == "__main__":
    main()
