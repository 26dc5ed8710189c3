"""The extra certificate authority: a site whose certificate it signed loads; without it, or
with another authority, the page is refused and the site sees no request."""

import os
import unittest

import harness


class TlsTest(unittest.TestCase):
    def test_only_the_given_authority_is_trusted(self):
        with harness.Session() as session:
            server = session.serve(routes={"/": lambda r: harness.page("")})
            other_folder = os.path.join(session.root, "other")
            os.makedirs(other_folder)
            other = harness.Certificates(other_folder)
            cases = [("signing authority", ["--ca-file", session.certificates.ca], True),
                     ("no authority", [], False),
                     ("another authority", ["--ca-file", other.ca], False)]
            for name, args, loads in cases:
                with self.subTest(name):
                    before = len(server.logged("GET", "/"))
                    probe = session.start([harness.binary("orvane-gtk-probe"), "--url", server.url,
                                           "--identifier", "app.orvane.tls%d" % before] + args)
                    try:
                        probe.wait_event(event="load", phase="finished", timeout=20)
                        self.assertEqual(len(server.logged("GET", "/")) > before, loads)
                    finally:
                        probe.stop()


if __name__ == "__main__":
    unittest.main()
