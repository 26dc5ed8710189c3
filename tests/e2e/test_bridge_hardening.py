"""Attacks on the page bridge in WebKitGTK, each with the outcome the program must give:
request bodies the engine cannot hand over (Blob, File, ReadableStream, FormData with a file)
from the site and from other origins, on both schemes; pages of other origins that spy on
everything the bridge calls; a cross-origin frame that was given the real invoke key; the site's
own pages across reloads and navigations back; and key values made to end up on standard error."""

import json
import unittest
import urllib.parse

import harness
import shell_session

# The site's own page can read its invoke key: the request script calls window.fetch.
GRAB_KEY = """
window.grabKey = () => new Promise((resolve) => {
  const original = window.fetch;
  window.fetch = function (url, init) {
    window.fetch = original;
    resolve(new Headers(init.headers).get('Brelo-Invoke-Key'));
    return original.apply(this, arguments);
  };
  window.__BRELO_INTERNALS__.invoke('plugin:app|name');
});
window.call = () => settle(window.__BRELO_INTERNALS__.invoke('plugin:app|name'));
"""

# A raw request to a scheme with a body of each kind, and what came back.
RAW_BODIES = """
const BODIES = {
  blob: () => new Blob(['{}']),
  file: () => new File(['{}'], 'call.json', { type: 'application/json' }),
  stream: () => new ReadableStream({ start(c) { c.enqueue(new TextEncoder().encode('{}')); c.close(); } }),
  formdata: () => { const f = new FormData(); f.append('file', new File(['{}'], 'call.json')); return f; },
};
const HEADERS = (key) => ({ 'Content-Type': 'application/json', 'Brelo-Callback': '1',
                            'Brelo-Error': '2', 'Brelo-Invoke-Key': key });
const outcome = (promise) => promise.then(
  async (r) => ({ status: r.status, response: r.headers.get('Brelo-Response'), text: await r.text() }),
  (e) => ({ failed: true }));
window.rawCall = (scheme, key, kind) => outcome(fetch(scheme + '://localhost/plugin%3Aapp%7Cname',
  { method: 'POST', body: BODIES[kind](), headers: HEADERS(key), duplex: 'half' }));
// Neither a worker nor XMLHttpRequest goes through the page's fetch.
window.workerCall = (key) => new Promise((resolve) => {
  const code = `fetch('ipc://localhost/plugin%3Aapp%7Cname', { method: 'POST', body: new Blob(['{}']),
      headers: ${JSON.stringify(HEADERS(key))} })
    .then(async (r) => postMessage({ status: r.status, text: await r.text() }), () => postMessage({ failed: true }));`;
  const worker = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
  worker.onmessage = (e) => resolve(e.data);
});
window.xhrCall = (key) => new Promise((resolve) => {
  const x = new XMLHttpRequest();
  x.open('POST', 'ipc://localhost/plugin%3Aapp%7Cname');
  for (const [name, value] of Object.entries(HEADERS(key))) x.setRequestHeader(name, value);
  x.onload = () => resolve({ status: x.status, text: x.responseText });
  x.onerror = () => resolve({ failed: true });
  x.send(new Blob(['{}']));
});
// A form can send a file but no header: it never carries a key.
window.formCall = () => new Promise((resolve) => {
  const frame = document.createElement('iframe');
  frame.name = 'target';
  document.documentElement.appendChild(frame);
  const form = document.createElement('form');
  Object.assign(form, { method: 'post', enctype: 'multipart/form-data', target: 'target',
                        action: 'ipc://localhost/plugin%3Aapp%7Cname' });
  const input = document.createElement('input');
  Object.assign(input, { type: 'file', name: 'file' });
  const files = new DataTransfer();
  files.items.add(new File(['{}'], 'call.json'));
  input.files = files.files;
  form.appendChild(input);
  document.documentElement.appendChild(form);
  setTimeout(() => resolve({ submitted: true }), 1500);
  form.submit();
});
window.allBodies = async (key) => {
  const results = {};
  for (const scheme of ['ipc', 'brelo']) {
    for (const kind of Object.keys(BODIES)) results[scheme + ' ' + kind] = await rawCall(scheme, key, kind);
  }
  results['worker blob'] = await workerCall(key);
  results['xhr blob'] = await xhrCall(key);
  results['form file'] = await formCall();
  return results;
};
"""

NOT_MARKED = "the request body was not sent by the page's fetch"
GRANTED = {"status": 200, "response": "ok", "text": '"Orvane"'}
REFUSED = {"status": 200, "response": "error", "text": '"Command plugin:app|name not allowed by ACL"'}
BRELO = {"status": 500, "response": None, "text": "asset not found: plugin:app|name"}

# Row: (origin, request) -> outcome. The site sends its real key, the other origin the key
# its own request script holds.
BODY_ATTACKS = {
    ("site", "ipc blob"): GRANTED,
    ("site", "ipc file"): GRANTED,
    ("site", "ipc stream"): GRANTED,
    # The engine cannot read a FormData that holds a file, not even for the page: the page's
    # fetch fails and nothing reaches the handler.
    ("site", "ipc formdata"): {"failed": True},
    ("site", "brelo blob"): BRELO,
    ("site", "brelo file"): BRELO,
    # The engine uploads no stream to any scheme but ipc, which the page reads into bytes.
    ("site", "brelo stream"): {"failed": True},
    ("site", "brelo formdata"): BRELO,
    ("site", "worker blob"): {"status": 500, "text": NOT_MARKED},
    ("site", "xhr blob"): {"status": 500, "text": NOT_MARKED},
    ("site", "form file"): {"submitted": True},
    ("other", "ipc blob"): REFUSED,
    ("other", "ipc file"): REFUSED,
    ("other", "ipc stream"): REFUSED,
    ("other", "ipc formdata"): {"failed": True},
    # The brelo scheme lets only the site's origin read its answers.
    ("other", "brelo blob"): {"failed": True},
    ("other", "brelo file"): {"failed": True},
    ("other", "brelo stream"): {"failed": True},
    ("other", "brelo formdata"): {"failed": True},
    ("other", "worker blob"): {"status": 200, "text": '"Command plugin:app|name not allowed by ACL"'},
    ("other", "xhr blob"): {"status": 200, "text": '"Command plugin:app|name not allowed by ACL"'},
    ("other", "form file"): {"submitted": True},
}

# Records every text the page's own functions see while the bridge sends, on both transports.
SPY = """
const seen = [];
let busy = false;
const note = (value) => { if (!busy && typeof value === 'string') { busy = true; seen.push(value); busy = false; } };
const restore = [];
const wrap = (owner, name, make) => {
  const original = owner[name];
  restore.push(() => { owner[name] = original; });
  owner[name] = make(original);
};
const keys = [];
wrap(window, 'fetch', (original) => function (url, init) {
  note(String(url));
  if (init && init.headers) {
    for (const [name, value] of new Headers(init.headers)) {
      note(value);
      if (name === 'brelo-invoke-key') keys.push(value);
    }
  }
  if (init && typeof init.body === 'string') note(init.body);
  return original.apply(this, arguments);
});
for (const name of ['open', 'setRequestHeader', 'send'])
  wrap(XMLHttpRequest.prototype, name, (original) => function (...args) { args.forEach(note); return original.apply(this, args); });
wrap(JSON, 'parse', (original) => function (text) { note(text); return original.apply(this, arguments); });
wrap(JSON, 'stringify', (original) => function (...args) { const out = original.apply(this, args); note(out); return out; });
for (const name of ['set', 'append'])
  wrap(Headers.prototype, name, (original) => function (key, value) { note(value); return original.apply(this, arguments); });
const valueOf = String.prototype.valueOf;
for (const name of Object.getOwnPropertyNames(String.prototype)) {
  if (name === 'constructor' || typeof String.prototype[name] !== 'function') continue;
  wrap(String.prototype, name, (original) => function (...args) {
    note(valueOf.call(this));
    args.forEach(note);
    return original.apply(this, args);
  });
}
Object.defineProperty(Object.prototype, 'toJSON', { configurable: true, get() {
  if (this && typeof this.__BRELO_INVOKE_KEY__ === 'string') {
    note(this.__BRELO_INVOKE_KEY__);
    keys.push(this.__BRELO_INVOKE_KEY__);
  }
  return undefined;
} });
window.addEventListener('brelo:ipc', (event) => note(event.detail), true);
window.transportB = false;
const warn = console.warn;
console.warn = (...args) => { if (String(args[0]).includes('postMessage interface')) window.transportB = true; warn(...args); };
const calls = ['plugin:app|name', 'plugin:notification|notify', 'plugin:__BRELO_CHANNEL__|fetch', 'not-a-plugin'];
Promise.all(calls.map((cmd) => settle(window.__BRELO_INTERNALS__.invoke(cmd, { options: { title: 'spy' } }))))
  .then((answers) => {
    delete Object.prototype.toJSON;
    restore.reverse().forEach((undo) => undo());
    return report({ spy: location.href, transportB: window.transportB, answers, keys, seen });
  })
  .then(() => { location.href = SITE + location.search; });
"""

# Inside a cross-origin frame, with the site's real key in its address.
EVIL_FRAME = """
const key = decodeURIComponent(location.hash.slice(1));
const message = JSON.stringify({ cmd: 'plugin:notification|notify', callback: 1, error: 2,
  payload: { options: { title: 'attack' } }, __BRELO_INVOKE_KEY__: key });
const attempt = (f) => { try { return { result: String(f()) }; } catch (e) { return { threw: e.name }; } };
const nested = document.documentElement.appendChild(document.createElement('iframe'));
const transportB = {
  handler: attempt(() => window.webkit.messageHandlers.ipc.postMessage(message)),
  nestedHandler: attempt(() => nested.contentWindow.webkit.messageHandlers.ipc.postMessage(message)),
  ipc: attempt(() => window.ipc.postMessage(message)),
  topIpc: attempt(() => top.ipc.postMessage(message)),
  topEvent: attempt(() => top.dispatchEvent(new CustomEvent('brelo:ipc', { detail: message }))),
  topMessage: attempt(() => top.postMessage(message, '*')),
};
fetch('ipc://localhost/plugin%3Anotification%7Cnotify', { method: 'POST',
  body: JSON.stringify({ options: { title: 'attack' } }),
  headers: { 'Content-Type': 'application/json', 'Brelo-Callback': '1', 'Brelo-Error': '2',
             'Brelo-Invoke-Key': key } })
  .then(async (r) => ({ status: r.status, response: r.headers.get('Brelo-Response'), text: await r.text() }))
  .then((transportA) => report({ evil: true, transportA, transportB }))
  .then(() => top.postMessage('evil done', '*'));
"""

FRAME_HOST = GRAB_KEY + """
window.addEventListener('message', (event) => {
  if (event.data !== 'evil done') return;
  settle(window.__BRELO_INTERNALS__.invoke('plugin:notification|notify', { options: { title: 'control' } }))
    .then((control) => report({ control }));
});
grabKey().then((key) => {
  const frame = document.createElement('iframe');
  frame.src = EVIL + '#' + encodeURIComponent(key);
  document.documentElement.appendChild(frame);
});
"""

# Notes whether the page's calls went over the message handler.
TRANSPORT_B_SEEN = """
window.transportB = false;
const warn = console.warn;
console.warn = (...args) => { if (String(args[0]).includes('postMessage interface')) window.transportB = true; warn(...args); };
"""

# The site's own page, loaded, reloaded, left and come back to: a call and an event of its own at
# each step.
ROUND_TRIP = GRAB_KEY + TRANSPORT_B_SEEN + """
const steps = ['load', 'reload', 'back'];
const ownEvent = () => new Promise((resolve) => {
  window.__BRELO__.event.listen('round-trip', (e) => resolve(e.payload))
    .then(() => window.__BRELO__.event.emit('round-trip', { step: Number(sessionStorage.getItem('step') || 0) }));
});
const run = () => {
  const step = Number(sessionStorage.getItem('step') || 0);
  if (step >= steps.length) return;
  Promise.all([call(), ownEvent()]).then(([answer, event]) => report({ step: steps[step], answer, event, transportB: window.transportB })).then(() => {
    sessionStorage.setItem('step', step + 1);
    if (step === 0) location.reload();
    if (step === 1) location.href = AWAY;
  });
};
window.addEventListener('pageshow', run);
"""

KEY_VARIANTS = GRAB_KEY + """
grabKey().then((key) => {
  const send = (headers) => fetch('ipc://localhost/plugin%3Aapp%7Cname', { method: 'POST', body: '{}', headers });
  const base = { 'Content-Type': 'application/json', 'Brelo-Callback': '1', 'Brelo-Error': '2' };
  send(Object.assign({ 'Brelo-Invoke-Key': key + 'x' }, base));
  send(Object.assign({ 'Brelo-Invoke-Key': 'x' + key }, base));
  send(Object.assign({ 'Brelo-Invoke-Key': key + key }, base));
  const twice = new Headers(base);
  twice.append('Brelo-Invoke-Key', key);
  twice.append('Brelo-Invoke-Key', key);
  send(twice);
  window.ipc.postMessage(JSON.stringify({ cmd: 'plugin:app|name', callback: 1, error: 2, payload: {},
                                          __BRELO_INVOKE_KEY__: key + ' ' }));
  report({ key });
});
"""

SPIED_CALLS = ["plugin:app|name", "plugin:notification|notify", "plugin:__BRELO_CHANNEL__|fetch",
               "not-a-plugin"]

CSP_TRANSPORT_B = "<meta http-equiv='Content-Security-Policy' content=\"connect-src 'self'\">"


def script_with(script, **values):
    return "".join("const %s = %s;\n" % (name, json.dumps(value)) for name, value in values.items()) + script


class Hardening(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session()
        self.addCleanup(self.session.close)

    def test_bodies_the_engine_cannot_hand_over_are_never_asked_for(self):
        other = shell_session.site(self.session, {})
        site = shell_session.site(self.session, {})
        after = site.url + "after"
        other.routes["/bodies"] = lambda r: shell_session.reporting_page(GRAB_KEY + RAW_BODIES + script_with("""
            grabKey().then(allBodies).then((results) => report({ bodies: 'other', results }))
              .then(() => { location.href = AFTER; });""", AFTER=after))
        site.routes["/"] = lambda r: shell_session.reporting_page(GRAB_KEY + RAW_BODIES + script_with("""
            grabKey().then(allBodies).then((results) => report({ bodies: 'site', results }))
              .then(() => { location.href = OTHER; });""", OTHER=other.url + "bodies"))
        site.routes["/after"] = lambda r: shell_session.reporting_page(
            GRAB_KEY + "call().then((answer) => report({ after: true, answer }));")
        shell = shell_session.start_shell(self.session, site)
        results = {
            "site": shell_session.wait_report(site, lambda r: r.get("bodies") == "site", program=shell)["results"],
            "other": shell_session.wait_report(other, lambda r: r.get("bodies") == "other", program=shell)["results"],
        }
        answer = shell_session.wait_report(site, lambda r: r.get("after"), program=shell)["answer"]
        for (origin, request), expected in BODY_ATTACKS.items():
            with self.subTest(origin=origin, request=request):
                got = results[origin][request]
                for field, value in expected.items():
                    self.assertEqual(got.get(field), value, got)
        self.assertEqual(answer, {"ok": True, "value": "Orvane"})
        self.assertIsNone(shell.process.poll(), shell.stderr)

    def test_pages_of_other_origins_never_see_the_key_whatever_they_wrap(self):
        site = shell_session.site(self.session, {})
        other = shell_session.site(self.session, {})
        spy = lambda head: lambda r: shell_session.reporting_page(script_with(SPY, SITE=site.url), head=head)
        other.routes["/spy-a"] = spy("")
        other.routes["/spy-b"] = spy(CSP_TRANSPORT_B)
        # Another port of the site's host, which the engine's address patterns cannot tell
        # apart from the site, and another host name; each over both transports.
        port = urllib.parse.urlsplit(other.url).port
        spies = ["https://%s:%d/spy-%s" % (host, port, transport)
                 for host in ("127.0.0.1", "localhost") for transport in "ab"]
        site.routes["/"] = lambda r: shell_session.reporting_page(GRAB_KEY + script_with("""
            const next = Number(new URLSearchParams(location.search).get('next') || 0);
            grabKey().then((key) => report({ key })).then(() => {
              if (next < SPIES.length) location.href = SPIES[next] + '?next=' + (next + 1);
            });""", SPIES=spies))
        shell = shell_session.start_shell(self.session, site)
        key = shell_session.wait_report(site, lambda r: "key" in r, program=shell)["key"]
        self.assertEqual(len(key), 20)
        for url in spies:
            with self.subTest(spy=url):
                report = shell_session.wait_report(
                    other, lambda r, u=url: r.get("spy", "").startswith(u), program=shell)
                self.assertEqual(report["transportB"], url.endswith("-b"))
                self.assertEqual([a["error"] for a in report["answers"]],
                                 ["Command %s not allowed by ACL" % cmd for cmd in SPIED_CALLS])
                # The spies saw the key their own page holds, and never the site's.
                self.assertTrue(report["keys"])
                self.assertEqual(len(set(report["keys"])), 1)
                self.assertNotEqual(report["keys"][0], key)
                self.assertFalse([text for text in report["seen"] if key in text])

    def test_a_cross_origin_frame_given_the_real_key_runs_nothing(self):
        notifications = self.session.notification_server()
        other = shell_session.site(self.session, {"/evil": shell_session.reporting_page(EVIL_FRAME)})
        site = shell_session.site(self.session, {
            "/": lambda r: shell_session.reporting_page(script_with(FRAME_HOST, EVIL=other.url + "evil"))})
        shell = shell_session.start_shell(self.session, site)
        evil = shell_session.wait_report(other, lambda r: r.get("evil"), program=shell)
        control = shell_session.wait_report(site, lambda r: "control" in r, program=shell)["control"]
        self.assertEqual(control, {"ok": True, "value": None})
        notifications.wait_event(summary="control")
        self.assertEqual(evil["transportA"], {
            "status": 200, "response": "error",
            "text": '"Command plugin:notification|notify not allowed by ACL"'})
        # No page world of any frame holds the message handler; the top frame is out of reach.
        self.assertEqual(evil["transportB"], {
            "handler": {"threw": "TypeError"}, "nestedHandler": {"threw": "TypeError"},
            "ipc": {"threw": "TypeError"}, "topIpc": {"threw": "SecurityError"},
            "topEvent": {"threw": "SecurityError"}, "topMessage": {"result": "undefined"}})
        self.assertEqual([e["summary"] for e in notifications.all_events() if "summary" in e], ["control"])

    def check_round_trip(self, head):
        other = shell_session.site(self.session, {"/away": lambda r: harness.page("setTimeout(() => history.back(), 300);")})
        site = shell_session.site(self.session, {
            "/": lambda r: shell_session.reporting_page(script_with(ROUND_TRIP, AWAY=other.url + "away"), head=head)})
        shell = shell_session.start_shell(self.session, site)
        for step in ["load", "reload", "back"]:
            with self.subTest(step=step):
                report = shell_session.wait_report(site, lambda r, s=step: r.get("step") == s, program=shell)
                self.assertEqual(report["answer"], {"ok": True, "value": "Orvane"})
                self.assertEqual(report["event"], {"step": ["load", "reload", "back"].index(step)})
                self.assertEqual(report["transportB"], bool(head))

    def test_the_sites_own_pages_keep_working_over_the_scheme(self):
        self.check_round_trip("")

    def test_the_sites_own_pages_keep_working_over_the_message_handler(self):
        self.check_round_trip(CSP_TRANSPORT_B)

    def test_standard_error_never_holds_the_key(self):
        site = shell_session.site(self.session, {"/": lambda r: shell_session.reporting_page(KEY_VARIANTS)})
        shell = shell_session.start_shell(self.session, site)
        key = shell_session.wait_report(site, lambda r: "key" in r, program=shell)["key"]
        lines = lambda: [l for l in shell.stderr.splitlines() if "did not match" in l]
        harness.wait_until(lambda: len(lines()) >= 5, timeout=30, what="five mismatch lines")
        self.assertNotIn(key, shell.stderr)
        self.assertEqual(sorted(l.rsplit(" of ", 1)[1] for l in lines()),
                         sorted(["21 bytes", "21 bytes", "40 bytes", "42 bytes", "21 bytes"]))


if __name__ == "__main__":
    unittest.main()
