"""The web view on the GTK backend: user agent, page scripts, the ipc scheme from an https
page, the message handler, navigation decisions and script evaluation."""

import json
import unittest

import harness

PAGE = harness.page("""
window.__probeOrder = window.__probeOrder || [];
window.__probeOrder.push('page');
const report = (what, value) =>
    window.webkit.messageHandlers.ipc.postMessage(JSON.stringify({what, value}));
// Only strings reach the handler: this one must be dropped.
window.webkit.messageHandlers.ipc.postMessage({not: 'a string'});
report('order', window.__probeOrder);
fetch('ipc://localhost/plugin%3Aprobe%7Cecho', {
    method: 'POST',
    headers: {'Content-Type': 'application/json', 'Brelo-Callback': '7', 'Brelo-Invoke-Key': 'k'},
    body: JSON.stringify({hello: 'wörld'}),
}).then(async (response) => report('fetch', {
    status: response.status,
    brelo: response.headers.get('Brelo-Response'),
    type: response.headers.get('Content-Type'),
    body: await response.json(),
})).catch((error) => report('fetch-error', String(error)));
fetch('brelo://localhost/index.html?cors').then((response) => report('brelo', response.status))
    .catch((error) => report('brelo', String(error)));
fetch('brelo://localhost/closed').then((response) => report('brelo-closed', response.status))
    .catch((error) => report('brelo-closed', String(error)));
""").replace("<body>", "<body><iframe src='/frame'></iframe>")

FRAME = harness.page(harness.report("{what: 'frame', value: window.__probeOrder || null}"))


class WebviewTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = harness.Session()
        # Runs even when set-up fails half-way; it ends every program the session started.
        cls.addClassCleanup(cls.session.close)
        cls.server = cls.session.serve(routes={"/": lambda r: PAGE, "/frame": lambda r: FRAME,
                                               "/blocked": lambda r: "never"})
        cls.probe = cls.session.probe(cls.server.url)
        cls.messages = {}

        def collected():
            for event in cls.probe.all_events(event="message"):
                message = json.loads(event["text"])
                cls.messages.setdefault(message["what"], message["value"])
            return len(cls.messages) >= 5
        harness.wait_until(collected, timeout=20, what="the page's five reports")

    def test_the_site_sees_get_with_the_configured_user_agent(self):
        gets = self.server.logged("GET", "/")
        self.assertTrue(gets)
        self.assertEqual(gets[0].header("User-Agent"), "OrvaneProbe/1.0 (e2e)")

    def test_page_scripts_run_before_the_page_and_in_the_top_frame_only(self):
        self.assertEqual(self.messages["order"], ["page-script:loading", "page"])
        self.assertIsNone(self.messages["frame"])

    def test_fetch_post_to_ipc_reaches_the_handler_and_its_answer_the_page(self):
        request = self.probe.wait_event(event="scheme", scheme="ipc")
        self.assertEqual(request["method"], "POST")
        # The path stays percent-encoded, as the engine gives it.
        self.assertEqual(request["uri"], "ipc://localhost/plugin%3Aprobe%7Cecho")
        headers = {k.lower(): v for k, v in request["headers"].items()}
        self.assertEqual(headers["origin"], self.server.url.rstrip("/"))
        self.assertEqual(headers["brelo-callback"], "7")
        self.assertEqual(headers["content-type"], "application/json")
        self.assertEqual(json.loads(request["body"]), {"hello": "wörld"})

        answer = self.messages["fetch"]
        self.assertEqual(answer["status"], 200)
        self.assertEqual(answer["brelo"], "ok")  # readable only through Expose-Headers
        self.assertEqual(answer["type"], "application/json")
        self.assertEqual(answer["body"]["method"], "POST")

    def test_the_host_scheme_answers_are_read_through_cors(self):
        self.assertEqual(self.messages["brelo"], 500)
        # The handler ran, but an answer without Access-Control-Allow-Origin stays closed.
        self.assertEqual(self.messages["brelo-closed"], "TypeError: Load failed")
        uris = [(e["method"], e["uri"]) for e in self.probe.all_events(event="scheme", scheme="brelo")]
        self.assertEqual(sorted(uris), [("GET", "brelo://localhost/closed"),
                                        ("GET", "brelo://localhost/index.html?cors")])

    def test_the_message_handler_takes_strings_only(self):
        texts = [json.loads(e["text"])["what"] for e in self.probe.all_events(event="message")]
        self.assertEqual(sorted(texts[:5]), ["brelo", "brelo-closed", "fetch", "frame", "order"])

    def test_evaluated_script_runs_in_the_page(self):
        after = self.probe.mark()
        self.probe.command("eval " + harness.report("{what: 'eval', value: location.pathname}"))
        event = self.probe.wait_event(event="message", after=after)
        self.assertEqual(json.loads(event["text"]), {"what": "eval", "value": "/"})

    def test_a_navigation_the_core_refuses_does_not_happen(self):
        after = self.probe.mark()
        self.probe.command("eval location.href = '/blocked'")
        self.probe.wait_event(event="navigation", after=after,
                              predicate=lambda e: e["url"].endswith("/blocked"))
        self.probe.command("eval " + harness.report("{what: 'still', value: location.pathname}"))
        event = self.probe.wait_event(event="message", after=after)
        self.assertEqual(json.loads(event["text"])["value"], "/")
        self.assertEqual(self.server.logged(path="/blocked"), [])


if __name__ == "__main__":
    unittest.main()
