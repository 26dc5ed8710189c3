"""The ways a running program is asked to quit all take the exit path: exit requested, exit,
then the status the loop ended with."""

import signal
import unittest

import harness


class QuitTest(unittest.TestCase):
    def quit_with(self, ask):
        with harness.Session() as session:
            url = session.serve(routes={"/": lambda r: harness.page("")}).url
            probe = session.probe(url)
            try:
                probe.wait_event(event="load", phase="finished", timeout=20)
                ask(session, probe)
                self.assertEqual(probe.wait(), 0, probe.stderr)
                kinds = [e["kind"] for e in probe.all_events(event="run")]
                self.assertEqual(kinds[-2:], ["ExitRequested", "Exit"])
                self.assertEqual(probe.all_events(event="exit"), [{"event": "exit", "status": 0}])
            finally:
                probe.stop()

    def test_signals_take_the_exit_path(self):
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=number.name):
                self.quit_with(lambda session, probe: probe.signal(number))

    def test_a_posted_exit_request_takes_the_exit_path(self):
        self.quit_with(lambda session, probe: probe.command("quit"))


if __name__ == "__main__":
    unittest.main()
