"""One instance per session bus: a second launch hands over to the first as a reopen and
exits by itself; after the first gives up its claim, a new launch is an instance of its own."""

import unittest

import harness


class SingleInstanceTest(unittest.TestCase):
    def test_second_launch_reopens_the_first_and_release_lets_a_new_one_start(self):
        with harness.Session() as session:
            url = session.serve(routes={"/": lambda r: harness.page("")}).url
            first = session.probe(url, "--hide-on-close")
            try:
                first.wait_event(event="run", kind="Ready", timeout=20)
                first.command("hide")

                status, out, err = session.run([harness.binary("orvane-gtk-probe"), "--url", url],
                                               timeout=20)
                self.assertEqual(status, 0, err)
                self.assertNotIn('"Ready"', out)  # it never became an instance of its own
                reopen = first.wait_event(event="run", kind="Reopen")
                self.assertFalse(reopen["has_visible_windows"])
                harness.wait_until(lambda: first.state()["visible"], what="the window shown")

                first.command("release")
                third = session.probe(url)
                try:
                    third.wait_event(event="run", kind="Ready", timeout=20)
                    self.assertEqual(len(first.all_events(event="run", kind="Reopen")), 1)
                finally:
                    third.stop()
            finally:
                first.stop()

    def test_another_identifier_is_another_application(self):
        with harness.Session() as session:
            url = session.serve(routes={"/": lambda r: harness.page("")}).url
            first = session.probe(url)
            second = session.probe(url, "--identifier", "app.orvane.other")
            try:
                first.wait_event(event="run", kind="Ready", timeout=20)
                second.wait_event(event="run", kind="Ready", timeout=20)
                self.assertEqual(first.all_events(event="run", kind="Reopen"), [])
            finally:
                second.stop()
                first.stop()


if __name__ == "__main__":
    unittest.main()
