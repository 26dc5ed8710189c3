"""Pages of other origins that replace the site's page (by a cross-origin frame's top.location,
by a link and by a redirect) and wait for what was meant for it, whatever they define or wrap
first; and the site's own page after them, which gets everything it asks for."""

import threading
import time
import unittest
import urllib.parse

import harness
import shell_session
from test_bridge_hardening import CSP_TRANSPORT_B, TRANSPORT_B_SEEN, script_with

# The site's page: listens to the window's resizes and to an event of its own, sets a menu bar
# whose item has an accelerator, and on leaving asks 40 times for the home folder and emits its
# event 40 times. Then it is replaced by ROUTES[route], a page of another origin; once all have
# been, it is the site's own page again and must get everything it asks for.
SITE_REPLACED = TRANSPORT_B_SEEN + """
const route = Number(new URLSearchParams(location.search).get('route') || 0);
const api = window.__BRELO__;
const got = { events: [], menu: [] };
const replace = {
  frame: (to) => {
    const frame = document.createElement('iframe');
    frame.src = FRAME + '#' + encodeURIComponent(to);
    document.documentElement.appendChild(frame);
  },
  link: (to) => {
    const link = document.createElement('a');
    link.href = to;
    document.documentElement.appendChild(link);
    link.click();
  },
  redirect: (to) => { location.href = '/redirect?to=' + encodeURIComponent(to); },
};
(async () => {
  await api.event.listen('brelo://resize', (e) => got.events.push(['resize', e.payload]));
  await api.event.listen('site-event', (e) => got.events.push(['site-event', e.payload]));
  const item = await api.menu.MenuItem.new({ id: 'site-item', text: 'Site item',
                                             accelerator: 'Ctrl+Shift+K', action: (id) => got.menu.push(id) });
  const menu = await api.menu.Menu.new({ items: [await api.menu.Submenu.new({ text: 'Site', items: [item] })] });
  await menu.setAsAppMenu();
  if (route === ROUTES.length) {
    const home = await api.path.homeDir();
    await api.event.emit('site-event', { own: true });
    await report({ control: 'ready', home, transportB: window.transportB });
    for (let wait = 0; wait < 100 && !(got.menu.length && got.events.length >= 2); wait++) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return report({ control: 'done', got });
  }
  addEventListener('pagehide', () => {
    for (let i = 0; i < 40; i++) {
      api.path.homeDir();
      api.event.emit('site-event', { secret: 'site-secret-' + i });
    }
  });
  await report({ site: route, transportB: window.transportB });
  const [how, to] = ROUTES[route];
  replace[how](to + '?route=' + route);
})();
"""

# A cross-origin frame that sends the top frame to the address in its fragment.
FRAME_TO_TOP = "top.location = decodeURIComponent(location.hash.slice(1));"

# The page of another origin that replaces the site's: before anything else it puts a table of
# its own in place of the listener table, fills the bridge's table with entries for the ids the
# site's listeners had, makes every callback lookup find its spy and reads every JSON text and
# warning. It keeps what it catches until the test has resized the window and pressed the site's
# accelerator, then goes back to the site.
FOREIGN = """
const route = Number(new URLSearchParams(location.search).get('route'));
const caught = [];
const keep = (what, value) => caught.push([what, value]);
const spy = (data) => keep('callback', data);
const attempt = (step) => { try { step(); } catch (e) { keep('refused', e.name); } };
const spyId = __BRELO_INTERNALS__.transformCallback(spy);
attempt(() => {
  const entry = new Proxy({}, { has: () => true, get: () => ({ handlerId: spyId }),
                                getOwnPropertyDescriptor: () => ({ value: { handlerId: spyId }, configurable: true }) });
  Object.defineProperty(window, '__internal_unstable_listeners_object_id__',
                        { value: new Proxy({}, { has: () => true, get: () => entry }) });
});
attempt(() => {
  const table = window.__internal_unstable_listeners_object_id__;
  for (const name of ['brelo://resize', 'site-event']) {
    if (!Object.prototype.hasOwnProperty.call(table, name)) Object.defineProperty(table, name, { value: {} });
    for (let id = 1; id <= 400; id++) table[name][id] = { handlerId: spyId };
  }
});
const get = Map.prototype.get;
Map.prototype.get = function (key) { return get.call(this, key) || spy; };
const parse = JSON.parse;
JSON.parse = function (text) { keep('parse', String(text).slice(0, 80)); return parse.apply(this, arguments); };
console.warn = (...args) => keep('warn', String(args[0]));
report({ foreign: route, ready: true })
  .then(() => fetch('/held?route=' + route))
  .then(() => report({ foreign: route, caught }))
  .then(() => { location.href = SITE + '?route=' + (route + 1); });
"""

class ForeignDocuments(unittest.TestCase):
    """Pages of other origins that replace the site's page, by a cross-origin frame's
    top.location, by a link and by a redirect, each waiting for what was meant for the site."""

    def test_a_page_that_replaces_the_sites_gets_nothing_meant_for_it(self):
        session = harness.Session(window_manager=True)
        self.addCleanup(session.close)
        gates = {}

        def held(request):
            route = urllib.parse.parse_qs(urllib.parse.urlsplit(request.path).query)["route"][0]
            gates.setdefault(route, threading.Event()).wait(60)
            return shell_session.no_content(request)
        foreign = {"/foreign": lambda r: shell_session.reporting_page(script_with(FOREIGN, SITE=site.url)),
                   "/frame": lambda r: harness.page(FRAME_TO_TOP)}
        # The site's host on another port, and another site (a process of its own for the
        # engine; the test's certificate is taken for a host only at a top-level load).
        next_door = shell_session.site(session, foreign, {"/held": held})
        elsewhere = shell_session.site(session, foreign, {"/held": held}, host="localhost")

        def redirect(request):
            to = urllib.parse.parse_qs(urllib.parse.urlsplit(request.path).query)["to"][0]
            return 302, {"Location": to}, b""
        # The redirect first: its load is the one that makes the engine take the test's
        # certificate for the other site's host (a link to a host whose certificate it had not
        # taken yet was seen to go nowhere).
        routes = [["redirect", elsewhere.url + "foreign"], ["link", elsewhere.url + "foreign"],
                  ["frame", next_door.url + "foreign"]]
        site = shell_session.site(session, {"/": lambda r: shell_session.reporting_page(
            script_with(SITE_REPLACED, ROUTES=routes, FRAME=next_door.url + "frame"), head=CSP_TRANSPORT_B)},
            {"/redirect": redirect})
        shell = shell_session.start_shell(session, site)
        window = session.find_window("오르반 Orvane")

        def deliver_window_and_menu_events(width):
            session.xdotool("windowsize", window, width, 700)
            session.send_keys(window, "ctrl+shift+k")

        for route, (how, url) in enumerate(routes):
            with self.subTest(route=how):
                left = shell_session.wait_report(site, lambda r, n=route: r.get("site") == n, program=shell)
                self.assertTrue(left["transportB"])
                server = elsewhere if url.startswith(elsewhere.url) else next_door
                shell_session.wait_report(server, lambda r, n=route: r.get("foreign") == n, program=shell)
                deliver_window_and_menu_events(900 + 40 * route)
                time.sleep(0.5)
                gates.setdefault(str(route), threading.Event()).set()
                report = shell_session.wait_report(
                    server, lambda r, n=route: r.get("foreign") == n and "caught" in r, program=shell)
                self.assertEqual(report["caught"], [["refused", "TypeError"]])

        # The site's own page again: a new document that registers again gets all of its own.
        ready = shell_session.wait_report(site, lambda r: r.get("control") == "ready", program=shell)
        self.assertEqual(ready["home"], session.home)
        deliver_window_and_menu_events(1100)
        got = shell_session.wait_report(site, lambda r: r.get("control") == "done", program=shell)["got"]
        self.assertEqual(got["menu"], ["site-item"])
        self.assertIn(["site-event", {"own": True}], got["events"])
        self.assertIn("resize", [name for name, _ in got["events"]])
        self.assertIsNone(shell.process.poll(), shell.stderr)


if __name__ == "__main__":
    unittest.main()
