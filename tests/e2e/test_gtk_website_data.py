"""Website data lives in the application's own persistent folders, and cookies survive a
restart of the program."""

import os
import unittest

import harness

IDENTIFIER = "app.orvane.probe"


class WebsiteDataTest(unittest.TestCase):
    def test_cookies_persist_across_launches_in_the_applications_folders(self):
        with harness.Session() as session:
            def index(request):
                return (200, {"Content-Type": "text/html",
                              "Set-Cookie": "probe=kept; Max-Age=3600; Secure; Path=/"},
                        harness.page(""))
            server = session.serve(routes={"/": index})
            for launch in range(2):
                probe = session.probe(server.url)
                try:
                    probe.wait_event(event="load", phase="finished",
                                     predicate=lambda e: e["url"] == server.url, timeout=20)
                    # Cookies reach the disk on their own schedule; quitting flushes them.
                    probe.command("quit")
                    self.assertEqual(probe.wait(), 0, probe.stderr)
                finally:
                    probe.stop()
            first, second = server.logged("GET", "/")[:2]
            self.assertIsNone(first.header("Cookie"))
            self.assertEqual(second.header("Cookie"), "probe=kept")
            data = os.path.join(session.env["XDG_DATA_HOME"], IDENTIFIER, "webkit")
            self.assertTrue(os.path.isfile(os.path.join(data, "cookies.sqlite")))
            self.assertTrue(os.path.isdir(os.path.join(session.env["XDG_CACHE_HOME"], IDENTIFIER,
                                                       "webkit")))


if __name__ == "__main__":
    unittest.main()
