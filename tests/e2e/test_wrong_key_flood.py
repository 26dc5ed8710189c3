"""A flood of large wrong-key requests from a cross-origin frame in the site's page: the program
keeps none of their bodies, and a granted call answers right after."""

import os
import threading
import time
import unittest

import harness
import shell_session
from test_bridge_hardening import GRAB_KEY, script_with

# Large bodies with a wrong key from a cross-origin frame, one after the other, each 16 MiB.
LARGE_REQUESTS = 64
LARGE_FLOOD = """
fetch('/go').then(async () => {
  const body = new Uint8Array(16 << 20);
  const outcomes = [];
  for (let i = 0; i < %d; i++) {
    outcomes.push(await fetch('ipc://localhost/plugin%%3Aapp%%7Cname', { method: 'POST', body,
        headers: { 'Content-Type': 'application/octet-stream', 'Brelo-Callback': '1', 'Brelo-Error': '2',
                   'Brelo-Invoke-Key': 'wrong-key-0123456789' } })
      .then(() => 'answered', () => 'failed'));
  }
  await report({ flood: outcomes });
  top.postMessage('flood done', '*');
});
""" % LARGE_REQUESTS

FLOOD_HOST = GRAB_KEY + """
window.addEventListener('message', (event) => {
  if (event.data === 'flood done') call().then((after) => report({ after }));
});
const frame = document.createElement('iframe');
frame.src = FRAME;
document.documentElement.appendChild(frame);
report({ framed: true });
"""


def rss_mib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0


class WrongKeyFlood(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session()
        self.addCleanup(self.session.close)

    def test_a_flood_of_large_wrong_key_requests_keeps_no_bodies_and_granted_calls_answer(self):
        go = threading.Event()
        other = shell_session.site(self.session, {"/flood": shell_session.reporting_page(LARGE_FLOOD)},
                                   {"/go": lambda r: (go.wait(60), shell_session.no_content(r))[1]})
        site = shell_session.site(self.session, {
            "/": lambda r: shell_session.reporting_page(script_with(FLOOD_HOST, FRAME=other.url + "flood"))})
        # The address sanitizer keeps freed memory back for its checks: not here, where what is
        # measured is what the program holds.
        asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "quarantine_size_mb=0"]))
        shell = shell_session.start_shell(self.session, site, extra_env={"ASAN_OPTIONS": asan})
        shell_session.wait_report(site, lambda r: r.get("framed"), program=shell)
        harness.wait_until(lambda: other.logged("GET", "/go"), timeout=30, what="the frame's flood to wait")
        pid = shell.process.pid
        before = rss_mib(pid)
        peak = [before]
        flooding = threading.Event()

        def sample():
            while not flooding.is_set():
                peak[0] = max(peak[0], rss_mib(pid))
                time.sleep(0.02)
        sampler = threading.Thread(target=sample, daemon=True)
        sampler.start()
        go.set()
        flood = shell_session.wait_report(other, lambda r: "flood" in r, timeout=120, program=shell)["flood"]
        flooding.set()
        sampler.join()
        # None is ever answered; each is given up, so that the engine lets go of its body.
        self.assertEqual(flood, ["failed"] * LARGE_REQUESTS)
        self.assertLess(peak[0] - before, 64, "the program grew from %.0f MiB to %.0f MiB" % (before, peak[0]))
        after = shell_session.wait_report(site, lambda r: "after" in r, program=shell)["after"]
        self.assertEqual(after, {"ok": True, "value": "Orvane"})


if __name__ == "__main__":
    unittest.main()
