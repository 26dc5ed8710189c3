"""Notifications over the session bus: the Notify call carries exactly the fields given, hints
with their own D-Bus types, and a server that never answers costs a bounded wait."""

import unittest

import harness


class NotifierTest(unittest.TestCase):
    def notify(self, silent):
        with harness.Session() as session:
            url = session.serve(routes={"/": lambda r: harness.page("")}).url
            server = session.notification_server(*(["--silent"] if silent else []))
            probe = session.probe(url)
            try:
                probe.wait_event(event="run", kind="Ready", timeout=20)
                probe.command("notify")
                result = probe.wait_event(event="notified", timeout=15)
                call = server.wait_event(predicate=lambda e: "summary" in e)
                return result, call
            finally:
                probe.stop()
                server.stop()

    def test_notify_sends_the_call_field_for_field(self):
        result, call = self.notify(silent=False)
        self.assertTrue(result["ok"], result)
        self.assertEqual(call, {
            "app_name": "Orvane Probe", "replaces_id": 3, "app_icon": "dialog-information",
            "summary": "Hello", "body": "Wörld & <b>bold</b>", "actions": ["default", "Open"],
            "hints": {"category": "im.received", "resident": True, "urgency": 2},
            "hint_types": {"category": "s", "resident": "b", "urgency": "i"},
            "expire_timeout": 5000})

    def test_a_server_that_never_answers_costs_a_bounded_wait(self):
        result, _ = self.notify(silent=True)
        self.assertFalse(result["ok"])
        self.assertGreaterEqual(result["ms"], 4500)
        self.assertLess(result["ms"], 8000)


if __name__ == "__main__":
    unittest.main()
