"""The site's address as the bridge reads it: with the content address on 127.0.0.1, on the
default port and on another, a page of a host that merely starts with that address
(127.0.0.1.attacker.test, reached through the test's own CONNECT proxy, which sends every tunnel
to the test's site) is refused while the site's own page is answered; with an IPv6 content
address the program starts and its page is local."""

import os
import socket
import subprocess
import unittest

import harness
import shell_session

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")
FOREIGN_HOST = "127.0.0.1.attacker.test"

# Asks for the application's name, reports the outcome with the page's address, and then opens
# window.next, if the page set it.
ASK = """
settle(window.__BRELO_INTERNALS__.invoke('plugin:app|name')).then((outcome) =>
    report(Object.assign({ page: location.href }, outcome))).then(() => {
        if (window.next) location.href = window.next;
    });
"""

REFUSED = "Command plugin:app|name not allowed by ACL"


def ipv6_loopback_available():
    try:
        with socket.socket(socket.AF_INET6) as s:
            s.bind(("::1", 0))
        return True
    except OSError:
        return False


class SiteAddress(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session()
        self.addCleanup(self.session.close)

    def proxy_to(self, server):
        """A CONNECT proxy on 127.0.0.1 that tunnels every request to `server`."""
        log = os.path.join(self.session.root, "proxy.log")
        proxy = subprocess.Popen(["/usr/bin/python3", os.path.join(SUPPORT, "connect_proxy.py"),
                                  "--log", log, "--upstream", "127.0.0.1:%d" % server.port],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.session.processes.append(proxy)
        port = int(proxy.stdout.readline())
        return "http://127.0.0.1:%d" % port, log

    def run_case(self, port_suffix):
        own = "https://127.0.0.1%s/" % port_suffix
        foreign = "https://%s%s/other" % (FOREIGN_HOST, port_suffix)
        # The window opens the site's own page, which sends it on to the foreign host.
        server = shell_session.site(self.session, {
            "/": shell_session.reporting_page("window.next = %r;" % foreign + ASK),
            "/other": shell_session.reporting_page(ASK)})
        proxy, log = self.proxy_to(server)
        shell = self.session.start(
            [harness.binary("orvane-test-shell"), "--content-address", own,
             "--ca-file", self.session.certificates.ca],
            extra_env={"https_proxy": proxy, "HTTPS_PROXY": proxy, "no_proxy": "", "NO_PROXY": ""})
        wait = lambda page: shell_session.wait_report(server, lambda r: r.get("page") == page,
                                                      program=shell)
        self.assertEqual(wait(own), {"page": own, "ok": True, "value": "Orvane"})
        self.assertEqual(wait(foreign), {"page": foreign, "ok": False, "error": REFUSED})
        with open(log) as f:
            tunnels = f.read()
        self.assertIn("CONNECT %s:%s" % (FOREIGN_HOST, port_suffix.lstrip(":") or "443"), tunnels)

    def test_default_port_content_address(self):
        self.run_case("")

    def test_content_address_with_a_port(self):
        # The port is any free one: the proxy sends every tunnel to the site.
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        self.run_case(":%d" % port)

    @unittest.skipUnless(ipv6_loopback_available(), "no IPv6 loopback address")
    def test_ipv6_content_address_starts_and_its_page_is_local(self):
        server = shell_session.site(self.session, {"/": shell_session.reporting_page(ASK)},
                                    host="::1")
        self.assertTrue(server.url.startswith("https://[::1]:"))
        shell = shell_session.start_shell(self.session, server)
        report = shell_session.wait_report(server, lambda r: "ok" in r, program=shell)
        self.assertEqual(report, {"page": server.url, "ok": True, "value": "Orvane"})
        self.assertIsNone(shell.process.poll())


if __name__ == "__main__":
    unittest.main()
