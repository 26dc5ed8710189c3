"""Notifications from the hosted site's pages reach the desktop's notification server on the
session bus: the browser's Notification constructor and the page API's sendNotification alike,
under the program's name and desktop entry, in the order the page sent them, with markup in a
body shown as text whether or not the server reads markup, also when another server takes the
name, and a NUL in a text shown as U+FFFD. Without a server that answers, the page's call still
settles and the program runs on; a flood of notifications to a slow server with the address
space capped leaves the program up, its threads few and its page answered, and each
notification that finds no room is refused to the page."""

import resource
import signal
import subprocess
import threading
import unittest

import harness
import shell_session

IDENTIFIER = "app.orvane.desktop"
MARKUP = "<b>bold</b> & <a href=\"https://example.com/\">link</a> <img src=\"x.png\">"

# Each notification the page sends, and the summary and body the server must record for it.
SENT = [
    ("new Notification('Hello', { body: 'World' })", "Hello", "World"),
    ("__BRELO__.notification.sendNotification({ title: 'Reminder', body: 'From the page API' })",
     "Reminder", "From the page API"),
    ("__BRELO__.notification.sendNotification('Title only')", "Title only", ""),
    ("new Notification(undefined, { body: 'No title given' })", "Orvane", "No title given"),
    # Markup in the body is escaped; the summary is plain text to every server and stays as given.
    ("new Notification('Q&A <new>', { body: %r })" % MARKUP, "Q&A <new>",
     "&lt;b&gt;bold&lt;/b&gt; &amp; &lt;a href=\"https://example.com/\"&gt;link&lt;/a&gt; "
     "&lt;img src=\"x.png\"&gt;"),
    # D-Bus strings cannot hold NUL: it arrives as U+FFFD, with all the text around it.
    ("new Notification('N2a\\u0000after', { body: 'b\\u0000after' })", "N2a\ufffdafter",
     "b\ufffdafter"),
]

SEND_ALL = "".join("%s;\n" % call for call, _, _ in SENT) + """
settle(window.__BRELO_INTERNALS__.invoke('plugin:notification|notify',
                                         { options: { title: 'Direct', body: 'Raw command' } }))
    .then((outcome) => report({ sent: true, notify: outcome }));
"""

# One notification, then (once the test has seen what became of its delivery) a bridge call.
NOTIFY_THEN_CALL = """
new Notification('Hello', { body: 'World' });
settle(window.__BRELO_INTERNALS__.invoke('plugin:notification|notify', { options: { title: 'Direct' } }))
    .then((notify) => report({ notified: true, notify }))
    .then(() => fetch('/continue'))
    .then(() => settle(window.__BRELO_INTERNALS__.invoke('plugin:app|name')))
    .then((name) => report({ after: true, name }));
"""


class BusMonitor:
    """dbus-monitor on the session's bus: which Notify calls the bus refused itself."""

    def __init__(self, session):
        self.calls = set()  # (sender, serial) of each Notify call
        self.refused = set()  # (destination, reply serial) of each error the bus sent
        self.ready = threading.Event()
        self.lock = threading.Lock()
        self.process = subprocess.Popen(
            ["dbus-monitor", "--session", "type='method_call',interface='org.freedesktop.Notifications'",
             "type='error'"],
            env=session.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        threading.Thread(target=self._read, daemon=True).start()
        harness.wait_until(self.ready.is_set, what="the bus monitor")

    def _read(self):
        for raw in iter(self.process.stdout.readline, b""):
            # A message's first line: "method call time=... sender=:1.1 -> ... serial=33 ...".
            line = raw.decode("utf-8", "replace").replace(";", " ")
            fields = dict(part.split("=", 1) for part in line.split() if "=" in part)
            with self.lock:
                if fields.get("member") == "NameLost":
                    self.ready.set()  # it has given up its own name to become a monitor
                elif raw.startswith(b"method call") and fields.get("member") == "Notify":
                    self.calls.add((fields["sender"], fields["serial"]))
                elif raw.startswith(b"error") and fields.get("sender") == "org.freedesktop.DBus":
                    self.refused.add((fields["destination"], fields["reply_serial"]))

    def refused_notify_calls(self):
        with self.lock:
            return len(self.calls & self.refused)

    def close(self):
        self.process.terminate()
        self.process.wait(5)
        self.process.stdout.close()


class Delivered(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = harness.Session()
        cls.addClassCleanup(cls.session.close)
        cls.notifications = cls.session.notification_server()
        cls.server = shell_session.site(cls.session, {"/": shell_session.reporting_page(SEND_ALL)})
        cls.shell = shell_session.start_shell(cls.session, cls.server)
        cls.report = shell_session.wait_report(cls.server, lambda r: r.get("sent"))

    def recorded(self, summary):
        return self.notifications.wait_event(predicate=lambda e: e.get("summary") == summary)

    def test_each_notification_reaches_the_server_under_the_programs_name(self):
        for call, summary, body in SENT + [("invoke notify", "Direct", "Raw command")]:
            with self.subTest(call=call):
                notification = self.recorded(summary)
                self.assertEqual(notification["app_name"], "Orvane")
                self.assertEqual(notification["body"], body)
                self.assertEqual(notification["hints"].get("desktop-entry"), IDENTIFIER)
                self.assertEqual(notification["hint_types"].get("desktop-entry"), "s")
                # Every notification is a new one: nothing is replaced.
                self.assertEqual(notification["replaces_id"], 0)

    def test_the_notify_command_answers_null(self):
        self.assertEqual(self.report["notify"], {"ok": True, "value": None})

    def test_each_call_is_delivered_once_in_the_order_sent(self):
        expected = [summary for _, summary, _ in SENT] + ["Direct"]
        for summary in expected:
            self.recorded(summary)
        summaries = [e["summary"] for e in self.notifications.all_events() if "summary" in e]
        self.assertEqual(summaries, expected)

    def test_the_server_is_asked_its_capabilities_once(self):
        self.recorded("Direct")
        self.assertEqual(len(self.notifications.all_events(capabilities_asked=True)), 1)


class AServerThatReadsNoMarkup(unittest.TestCase):
    def test_receives_the_body_as_the_page_wrote_it(self):
        with harness.Session() as session:
            notifications = session.notification_server("--capabilities", "body,actions")
            page = shell_session.reporting_page(
                "new Notification('Q&A <new>', { body: %r }); report({ sent: true });" % MARKUP)
            server = shell_session.site(session, {"/": page})
            shell = shell_session.start_shell(session, server)
            shell_session.wait_report(server, lambda r: r.get("sent"), program=shell)
            notification = notifications.wait_event(predicate=lambda e: "summary" in e)
            self.assertEqual(notification["summary"], "Q&A <new>")
            self.assertEqual(notification["body"], MARKUP)


# One notification each time the test opens the next gate.
ONE_PER_GATE = """
report({ loaded: true });
(async () => {
    for (let i = 0; i < 3; i += 1) {
        await fetch('/next' + i);
        new Notification('late ' + i, { body: 'late <b>y</b>' });
    }
})();
"""


class AServerThatTakesTheName(unittest.TestCase):
    def test_is_asked_what_it_reads_and_gets_the_body_in_its_own_form(self):
        rows = [
            ("a server that reads no markup", [], "late <b>y</b>"),
            ("replaced by one that reads markup", ["--replace"], "late &lt;b&gt;y&lt;/b&gt;"),
            ("replaced again by one that reads none", ["--replace"], "late <b>y</b>"),
        ]
        capabilities = ["body,actions", "body,body-markup", "body"]
        with harness.Session() as session:
            gates = [threading.Event() for _ in rows]
            def gate(event):
                def hold(request):
                    event.wait(60)
                    return shell_session.no_content(request)
                return hold
            server = shell_session.site(session, {"/": shell_session.reporting_page(ONE_PER_GATE)},
                                        {"/next%d" % i: gate(e) for i, e in enumerate(gates)})
            try:
                shell = None
                for i, (name, options, body) in enumerate(rows):
                    with self.subTest(name):
                        notifications = session.notification_server(
                            "--capabilities", capabilities[i], *options)
                        if shell is None:
                            shell = shell_session.start_shell(session, server)
                            shell_session.wait_report(server, lambda r: r.get("loaded"),
                                                      program=shell)
                        gates[i].set()
                        notification = notifications.wait_event(
                            predicate=lambda e: e.get("summary") == "late %d" % i)
                        self.assertEqual(notification["body"], body)
                        self.assertEqual(len(notifications.all_events(capabilities_asked=True)), 1)
            finally:
                for event in gates:
                    event.set()


class WithoutAnAnsweringServer(unittest.TestCase):
    def check_the_program_runs_on(self, arrange):
        """`arrange(session)` sets up the bus and gives a predicate that holds once the delivery
        has failed or is held up."""
        with harness.Session() as session:
            delivery_done = arrange(session)
            server, go_on = shell_session.gated_site(session, NOTIFY_THEN_CALL, "/continue")
            shell = shell_session.start_shell(session, server)
            try:
                notified = shell_session.wait_report(server, lambda r: r.get("notified"))
                self.assertEqual(notified["notify"], {"ok": True, "value": None})
                harness.wait_until(delivery_done, timeout=15, what="the delivery refused or held")
                go_on.set()
                after = shell_session.wait_report(server, lambda r: r.get("after"))
                self.assertEqual(after["name"], {"ok": True, "value": "Orvane"})
                self.assertIsNone(shell.process.poll())
                shell.signal(signal.SIGTERM)
                self.assertEqual(shell.wait(), 0, shell.stderr)
            finally:
                go_on.set()

    def test_no_notification_server_on_the_bus(self):
        def arrange(session):
            monitor = BusMonitor(session)
            self.addCleanup(monitor.close)
            # No one owns the name: the bus itself refuses both Notify calls.
            return lambda: monitor.refused_notify_calls() >= 2
        self.check_the_program_runs_on(arrange)

    def test_a_server_that_takes_the_calls_and_never_answers(self):
        def arrange(session):
            silent = session.notification_server("--silent")
            # Both calls are held by the server, and with them two of the program's workers.
            return lambda: len(silent.all_events(app_name="Orvane")) >= 2
        self.check_the_program_runs_on(arrange)


# 80 notifications in a row, each outcome reported once all have settled.
FLOOD_SILENT = """
const calls = [];
for (let i = 0; i < 80; i += 1)
    calls.push(settle(window.__BRELO_INTERNALS__.invoke('plugin:notification|notify',
                                                        { options: { title: 'n' + i } })));
Promise.all(calls).then((outcomes) => report({ outcomes }));
"""


class AFloodToASilentServer(unittest.TestCase):
    def test_each_notification_that_finds_no_room_is_refused(self):
        with harness.Session() as session:
            notifications = session.notification_server("--silent")
            server = shell_session.site(session, {"/": shell_session.reporting_page(FLOOD_SILENT)})
            shell = shell_session.start_shell(session, server)
            outcomes = shell_session.wait_report(server, lambda r: "outcomes" in r,
                                                 program=shell)["outcomes"]
            # The first is held by the server and 64 wait behind it (64 in all when the worker
            # had not yet taken the first as the 65th came): those are answered null, every
            # later one is refused, and none waited for the server.
            queued = [o for o in outcomes if o["ok"]]
            self.assertIn(len(queued), (64, 65))
            self.assertEqual(outcomes[:len(queued)], [{"ok": True, "value": None}] * len(queued))
            dropped = "notification dropped: %d others are waiting for the notification server"
            for outcome in outcomes[len(queued):]:
                self.assertEqual(outcome, {"ok": False, "error": dropped % 64})
            self.assertLessEqual(len(notifications.all_events(app_name="Orvane")), 1)
            lines = [line for line in shell.stderr.splitlines() if "notification dropped" in line]
            self.assertEqual(lines, [dropped % 64] * (80 - len(queued)))


# Once the test has capped the program's address space, 600 notifications in a row, then a
# granted bridge call.
FLOOD = """
report({ loaded: true });
fetch('/go').then(() => {
    for (let i = 0; i < 600; i += 1) new Notification('n' + i, { body: 'flood' });
    return settle(window.__BRELO_INTERNALS__.invoke('plugin:app|name'));
}).then((name) => report({ after: true, name }));
"""


def status_field(pid, name):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    raise KeyError(name)


class AFloodToASlowServer(unittest.TestCase):
    def test_the_program_stays_up_with_few_threads_and_delivers_in_order(self):
        with harness.Session() as session:
            notifications = session.notification_server("--delay", "2")
            server, go = shell_session.gated_site(session, FLOOD, "/go")
            shell = shell_session.start_shell(session, server)
            try:
                shell_session.wait_report(server, lambda r: r.get("loaded"), program=shell)
                pid = shell.process.pid
                # Room for 1 GiB more than the program holds now, and no more.
                cap = status_field(pid, "VmSize") * 1024 + (1 << 30)
                resource.prlimit(pid, resource.RLIMIT_AS, (cap, cap))
            finally:
                go.set()
            threads = []
            def delivered():
                threads.append(status_field(pid, "Threads"))
                return len([e for e in notifications.all_events() if "summary" in e]) >= 20
            harness.wait_until(delivered, timeout=120, interval=0.2, what="20 notifications")
            after = shell_session.wait_report(server, lambda r: r.get("after"), program=shell)
            self.assertEqual(after["name"], {"ok": True, "value": "Orvane"})
            self.assertIsNone(shell.process.poll(), shell.stderr[-2000:])
            self.assertLess(max(threads), 32)
            summaries = [e["summary"] for e in notifications.all_events() if "summary" in e]
            self.assertEqual(summaries[:20], ["n%d" % i for i in range(20)])
            # What did not fit was dropped, each with one line that names no page text.
            dropped = [line for line in shell.stderr.splitlines() if "notification dropped" in line]
            self.assertGreater(len(dropped), 0)
            self.assertTrue(all("flood" not in line and "n5" not in line for line in dropped))


if __name__ == "__main__":
    unittest.main()
