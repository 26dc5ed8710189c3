"""One instance per session bus: a second launch hands over to the first as a reopen and
exits by itself; after the first gives up its claim, a new launch is an instance of its own. A
launch whose hand-over finds the instance gone (killed, its name not yet released) becomes the
instance itself, and a start right after a kill -9 of the running program shows its window."""

import os
import signal
import unittest

import harness
import shell_session

FAKE_INSTANCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_instance.py")
TITLE = "오르반 Orvane"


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


class AGoneInstance(unittest.TestCase):
    def test_a_launch_whose_hand_over_finds_no_one_becomes_the_instance(self):
        for die_on in ("describe", "activate"):
            with self.subTest(die_on=die_on), harness.Session() as session:
                url = session.serve(routes={"/": lambda r: harness.page("")}).url
                fake = session.start(["/usr/bin/python3", FAKE_INSTANCE, "app.orvane.probe",
                                      "--die-on", die_on])
                fake.wait_event(ready=True)
                probe = session.probe(url)
                probe.wait_event(event="run", kind="Ready", timeout=30)
                self.assertEqual(fake.wait(), 0)  # it ended while asked, without an answer
                self.assertTrue(fake.all_events(call="org.gtk.Actions.DescribeAll"))
                harness.wait_until(lambda: probe.state()["visible"], what="the window shown")
                self.assertIsNone(probe.process.poll())

    def test_every_start_right_after_a_kill_shows_its_window(self):
        with harness.Session() as session:
            server = shell_session.site(session, {"/": shell_session.reporting_page("")})
            shell = shell_session.start_shell(session, server)
            def window_of(program):
                # X may give the new window the killed one's id: the process id tells them apart.
                return session.x("xdotool", "search", "--onlyvisible", "--pid",
                                 str(program.process.pid), "--name", "^%s$" % TITLE).split()

            for round in range(20):
                with self.subTest(round=round):
                    harness.wait_until(lambda: window_of(shell), timeout=45, what="the window")
                    shell.process.send_signal(signal.SIGKILL)
                    shell = shell_session.start_shell(session, server)
                    harness.wait_until(lambda: window_of(shell) or shell.process.poll() is not None,
                                       timeout=45, what="the new start's window")
                    self.assertIsNone(shell.process.poll(), shell.stderr[-2000:])


if __name__ == "__main__":
    unittest.main()
