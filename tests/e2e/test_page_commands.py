"""Page commands in WebKitGTK at scale factor 2: one command of each host service called from a
page of the hosted site, through the page API and the raw bridge, and the window's resize
heard by a page listener in physical pixels."""

import json
import unittest

import harness
import shell_session

TITLE = "오르반 Orvane"

# Each call is settled on its own, so one failure shows next to the answers of the others.
CALLS = """
const api = window.__BRELO__;
const raw = window.__BRELO_INTERNALS__.invoke;
const current = api.window.getCurrentWindow();

async function imageRoundTrip() {
    const image = await api.image.Image.new([12, 34, 56, 78], 1, 1);
    return { size: await image.size(), rgba: Array.from(await image.rgba()) };
}

async function eventRoundTrip() {
    let heard;
    const arrived = new Promise((resolve) => { heard = resolve; });
    await api.event.listen('page-round/trip_1',
                           (e) => heard({ event: e.event, payload: e.payload }));
    await api.event.emit('page-round/trip_1', { n: 7, text: 'hi' });
    return arrived;
}

async function menuText() {
    const item = await api.menu.MenuItem.new({ id: 'page-item', text: 'Hello from the page' });
    return item.text();
}

const calls = {
    title: current.title(),
    innerSize: current.innerSize().then((s) => ({ width: s.width, height: s.height })),
    scaleFactor: current.scaleFactor(),
    allWebviews: raw('plugin:webview|get_all_webviews'),
    webviewLabels: api.webview.getAllWebviews()
        .then((all) => all.map((w) => [w.window.label, w.label])),
    name: api.app.getName(),
    version: api.app.getVersion(),
    identifier: api.app.getIdentifier(),
    bundleType: api.app.getBundleType(),
    join: api.path.join('a', 'b/../c', './d'),
    normalize: api.path.normalize('/x/./y/../z'),
    dirnameOfRoot: api.path.dirname('/'),
    image: imageRoundTrip(),
    closeUnknown: raw('plugin:resources|close', { rid: 4242 }),
    eventRoundTrip: eventRoundTrip(),
    menuText: menuText(),
    tray: api.tray.TrayIcon.new({ id: 'page-tray' }),
    refused: raw('plugin:window|close'),
    // No button is held down: nothing is dragged, and that is no failure.
    startDragging: current.startDragging(),
    // The session has no user-dirs.dirs: the folders are the conventional ones in the home.
    documentDir: api.path.documentDir(),
    desktopDir: api.path.desktopDir(),
};

Promise.all(Object.entries(calls).map(([name, call]) =>
    settle(call).then((outcome) => [name, outcome])))
    .then((outcomes) => report({ calls: Object.fromEntries(outcomes) }));

current.onResized((e) => report({ resized: {
    width: e.payload.width, height: e.payload.height,
    physical: e.payload instanceof api.window.PhysicalSize } }))
    .then(() => report({ listening: true }),
          (error) => report({ listening: false, error: String(error) }));
"""


def ok(value):
    return {"ok": True, "value": value}


def failed(message):
    return {"ok": False, "error": message}


class PageCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = harness.Session(screen="3840x2160x24", scale=2)
        cls.addClassCleanup(cls.session.close)
        cls.server = shell_session.site(cls.session, {"/": shell_session.reporting_page(CALLS)})
        cls.shell = shell_session.start_shell(cls.session, cls.server)
        cls.calls = shell_session.wait_report(cls.server, lambda r: "calls" in r)["calls"]

    def test_each_service_answers_from_the_page(self):
        expected = {
            "title": ok(TITLE),
            "innerSize": ok({"width": 2360, "height": 1600}),
            "scaleFactor": ok(2),
            "allWebviews": ok([{"window_label": "main", "label": "main"}]),
            "webviewLabels": ok([["main", "main"]]),
            "name": ok("Orvane"),
            "version": ok("2.6.0"),
            "identifier": ok("app.orvane.desktop"),
            "bundleType": ok("app"),
            "join": ok("a/c/d"),
            "normalize": ok("/x/z"),
            "dirnameOfRoot": failed("path does not have a parent"),
            "image": ok({"size": {"width": 1, "height": 1}, "rgba": [12, 34, 56, 78]}),
            "closeUnknown": failed("The resource id 4242 is invalid."),
            "eventRoundTrip": ok({"event": "page-round/trip_1", "payload": {"n": 7, "text": "hi"}}),
            "menuText": ok("Hello from the page"),
            "tray": failed("plugin tray not found"),
            "refused": failed("Command plugin:window|close not allowed by ACL"),
            "startDragging": ok(None),
            "documentDir": ok(self.session.home + "/Documents"),
            "desktopDir": ok(self.session.home + "/Desktop"),
        }
        self.assertEqual(sorted(self.calls), sorted(expected))
        for name, answer in expected.items():
            with self.subTest(call=name):
                self.assertEqual(self.calls[name], answer)

    def test_a_resize_by_the_window_system_reaches_a_page_listener_in_physical_pixels(self):
        listening = shell_session.wait_report(self.server, lambda r: "listening" in r)
        self.assertTrue(listening["listening"], listening)
        window = self.session.find_window(TITLE)
        # X speaks in device pixels: at scale 2 these are the physical size itself.
        self.session.xdotool("windowsize", window, 1700, 1300)
        resized = shell_session.wait_report(
            self.server, lambda r: "resized" in r and r["resized"]["width"] == 1700)
        self.assertEqual(resized["resized"], {"width": 1700, "height": 1300, "physical": True})
        self.assertEqual(self.session.window_geometry(window)[2:], (1700, 1300))

    def test_nothing_is_written_to_standard_error(self):
        lines = [line for line in self.shell.stderr.splitlines() if "dbus-daemon" not in line]
        self.assertEqual(lines, [], json.dumps(lines, ensure_ascii=False))


if __name__ == "__main__":
    unittest.main()
