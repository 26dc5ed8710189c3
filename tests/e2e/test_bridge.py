"""The page bridge in WebKitGTK: a granted call over the ipc scheme, the same call over the
message handler when the scheme is blocked, a page of another origin refused, and a forged
invoke key that never gets an answer."""

import unittest

import harness
import shell_session

CALL = """
settle(window.__BRELO_INTERNALS__.invoke('plugin:app|name')).then((outcome) =>
    report(Object.assign({ call: true, transportB: !!window.__transportB }, outcome)));
"""

# Records whether the page fell back to the message handler.
WATCH_TRANSPORT = """
window.__transportB = false;
const warn = console.warn;
console.warn = (...args) => { if (String(args[0]).includes('postMessage interface')) window.__transportB = true; warn(...args); };
"""

FORGED = """
const timeout = new Promise((resolve) => setTimeout(() => resolve({ settled: false }), 3000));
const forged = fetch('ipc://localhost/plugin%3Aapp%7Cname', {
    method: 'POST', body: '{}',
    headers: { 'Content-Type': 'application/json', 'Brelo-Callback': '1', 'Brelo-Error': '2',
               'Brelo-Invoke-Key': 'forged-key-0123456789' } })
    .then(() => ({ settled: true }), () => ({ settled: true, failed: true }));
Promise.race([forged, timeout]).then((outcome) => report(Object.assign({ forged: true }, outcome)));
"""


class Bridge(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session()
        self.addCleanup(self.session.close)

    def test_a_granted_call_over_the_ipc_scheme(self):
        server = shell_session.site(self.session, {"/": shell_session.reporting_page(WATCH_TRANSPORT + CALL)})
        shell = shell_session.start_shell(self.session, server)
        report = shell_session.wait_report(server, lambda r: r.get("call"), program=shell)
        self.assertEqual(report, {"call": True, "transportB": False, "ok": True, "value": "Orvane"})

    def test_the_same_call_over_the_message_handler_when_the_scheme_is_blocked(self):
        policy = "<meta http-equiv='Content-Security-Policy' content=\"connect-src 'self'\">"
        server = shell_session.site(self.session,
                                    {"/": shell_session.reporting_page(WATCH_TRANSPORT + CALL, head=policy)})
        shell = shell_session.start_shell(self.session, server)
        report = shell_session.wait_report(server, lambda r: r.get("call"), program=shell)
        self.assertEqual(report, {"call": True, "transportB": True, "ok": True, "value": "Orvane"})

    def test_a_page_of_another_origin_is_refused(self):
        other = shell_session.site(self.session, {"/": shell_session.reporting_page(CALL)})
        home = shell_session.site(self.session, {"/": harness.page("location.href = %r;" % other.url)})
        shell = shell_session.start_shell(self.session, home)
        report = shell_session.wait_report(other, lambda r: r.get("call"), program=shell)
        self.assertEqual(report["ok"], False)
        self.assertEqual(report["error"], "Command plugin:app|name not allowed by ACL")

    def test_a_forged_key_never_settles_and_is_logged_without_the_real_key(self):
        server = shell_session.site(self.session, {"/": shell_session.reporting_page(FORGED)})
        shell = shell_session.start_shell(self.session, server)
        report = shell_session.wait_report(server, lambda r: r.get("forged"), program=shell)
        self.assertEqual(report, {"forged": True, "settled": False})
        harness.wait_until(lambda: "received a value of 21 bytes" in shell.stderr, what="the mismatch line")


if __name__ == "__main__":
    unittest.main()
