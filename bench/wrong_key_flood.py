#!/usr/bin/python3
"""Memory under a flood of wrong-key requests: one page of the hosted site sends N requests to
the ipc scheme with a wrong invoke key (none is ever answered), then goes away. Prints the
resident memory of the program (and of the engine's web process) before the flood, at its peak
while the requests arrive, once the program has settled after the last one, and once the page
has gone.

    ORVANE_BINARY_DIR=build/release bench/wrong_key_flood.py [requests]
"""
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402
import shell_session  # noqa: E402

FLOOD = """
const requests = %d;
const flood = () => {
  for (let i = 0; i < requests; ++i) {
    fetch('ipc://localhost/plugin%%3Aapp%%7Cname', { method: 'POST', body: '{"n":' + i + '}',
      headers: { 'Content-Type': 'application/json', 'Brelo-Callback': '1', 'Brelo-Error': '2',
                 'Brelo-Invoke-Key': 'wrong-key-0123456789' } });
  }
};
fetch('/go').then(flood).then(() => fetch('/leave')).then(() => { location.href = '/away'; });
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
    requests = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
    go, leave = threading.Event(), threading.Event()

    def held_until(event):
        def answer(_request):
            event.wait(300)
            return 204, {}, b""
        return answer

    with harness.Session() as session:
        server = shell_session.site(session, {
            "/": lambda r: shell_session.reporting_page(FLOOD % requests + "report({ ready: true });"),
            "/away": lambda r: shell_session.reporting_page("report({ away: true });"),
        }, {"/go": held_until(go), "/leave": held_until(leave)})
        shell = shell_session.start_shell(session, server)
        shell_session.wait_report(server, lambda r: r.get("ready"), program=shell)
        pid = shell.process.pid
        web = web_process(pid)
        measure = lambda: (rss_kib(pid), rss_kib(web) if web else 0)
        before = measure()
        peak = list(before)
        go.set()

        def arrived():
            now = measure()
            for i in (0, 1):
                peak[i] = max(peak[i], now[i])
            return shell.stderr.count("did not match") >= requests
        harness.wait_until(arrived, timeout=300, interval=0.2, what="every request at the bridge")
        # The engine's messages about the requests drain after the last one arrived.
        settled, steady = measure(), 0
        deadline = time.monotonic() + 30
        while steady < 10 and time.monotonic() < deadline:
            time.sleep(0.2)
            now = measure()
            steady = steady + 1 if now[0] >= settled[0] else 0
            settled = now
        flooded = settled
        leave.set()  # the page goes: the window loads another page of the site
        harness.wait_until(lambda: any(r.get("away") for r in shell_session.reports(server)), timeout=60)
        gone = measure()
        print("wrong-key requests: %d" % requests)
        mib = lambda kib: kib / 1024
        for name, i in (("program", 0), ("web process", 1)):
            print("%-12s before %6.1f MiB  peak %6.1f (+%.1f)  settled %6.1f (+%.1f)  page gone %6.1f"
                  % (name, mib(before[i]), mib(peak[i]), mib(peak[i] - before[i]), mib(flooded[i]),
                     mib(flooded[i] - before[i]), mib(gone[i])))


if __name__ == "__main__":
    main()
