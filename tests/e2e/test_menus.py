"""Menus that the site's page makes, in the real program under Xvfb and openbox: menus shared
or nested by reference past the bounds (refused, the program up, its memory flat), a context
menu shown at the pointer when the page names no point, and a replaced menu bar whose keys
deliver nothing. One page runs the three steps in turn, each when the test opens its gate; the
tests take them in their numbered order."""

import json
import re
import threading
import unittest

import harness
import shell_session

TITLE = "오르반 Orvane"

# The page waits at /gate/NAME until the test opens that gate.
PAGE = r"""
const api = window.__BRELO__;
const { Menu, Submenu, MenuItem } = api.menu;
const gate = (name) => fetch('/gate/' + name);
const failure = (promise) => promise.then(() => null, (e) => String(e));
document.addEventListener('keydown', (e) => { if (e.ctrlKey) report({ key: e.key }); });

// A submenu holding the one before twice, 24 times, and a chain of submenus each made around
// the one before, 20,000 times, as a page that ignores refusals would (it stops after 50).
async function bounds() {
  let shared = await MenuItem.new({ text: 'shared' });
  const sharedErrors = [];
  for (let level = 0; level < 24; level++) {
    try { shared = await Submenu.new({ text: 'level ' + level, items: [shared, shared] }); }
    catch (e) { sharedErrors.push(String(e)); }
  }
  let chain = await Submenu.new({ text: 'bottom' });
  let levels = 0;
  const chainErrors = [];
  for (let level = 0; level < 20000 && chainErrors.length < 50; level++) {
    try { chain = await Submenu.new({ text: 'level ' + level, items: [chain] }); levels++; }
    catch (e) { chainErrors.push(String(e)); }
  }
  const inBar = await failure(Menu.new({ items: [chain] }).then((menu) => menu.setAsAppMenu()));
  return { sharedErrors: [...new Set(sharedErrors)], sharedRefused: sharedErrors.length,
           levels, chainErrors: [...new Set(chainErrors)], inBar,
           name: await api.app.getName() };
}

// The menu bar, shown as a context menu too, then replaced by an empty one.
async function menuBar() {
  const item = await MenuItem.new({ id: 'old-item', text: 'Old', accelerator: 'CmdOrCtrl+K',
                                    action: (id) => report({ menu: id }) });
  const old = await Menu.new({ items: [await Submenu.new({ text: 'Old', items: [item] })] });
  await old.setAsAppMenu();
  await gate('popup');
  report({ popup: await failure(old.popup()) });
  await gate('replace');
  await (await Menu.new()).setAsAppMenu();
  report({ step: 'empty bar' });
}

(async () => {
  await gate('bounds');
  report({ bounds: await settle(bounds()) });
  await menuBar();
})();
"""


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


def mapped_windows(session):
    """The viewable windows on the screen: {id: (x, y, width, height)}."""
    windows = {}
    for line in session.x("xwininfo", "-root", "-tree").splitlines():
        found = re.match(r"\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
        if not found:
            continue
        window = found.group(1)
        if "IsViewable" in session.x("xwininfo", "-id", window):
            width, height, x, y = (int(found.group(n)) for n in range(2, 6))
            windows[window] = (x, y, width, height)
    return windows


class Menus(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = harness.Session(window_manager=True)
        cls.addClassCleanup(cls.session.close)
        cls.gates = {name: threading.Event() for name in ("bounds", "popup", "replace")}

        def gate(request):
            cls.gates[request.path.rsplit("/", 1)[1]].wait(60)
            return shell_session.no_content(request)

        cls.server = shell_session.site(
            cls.session, {"/": shell_session.reporting_page(PAGE)},
            {"/gate/" + name: gate for name in cls.gates})
        cls.shell = shell_session.start_shell(cls.session, cls.server)
        cls.window = cls.session.find_window(TITLE)

    def report(self, predicate, timeout=60.0):
        return shell_session.wait_report(self.server, predicate, timeout, program=self.shell)

    def test_1_menus_shared_or_nested_past_the_bounds_are_refused(self):
        harness.wait_until(lambda: self.server.logged("GET", "/gate/bounds"), 30, what="the page")
        start_kib = resident_kib(self.shell.process.pid)
        self.gates["bounds"].set()
        bounds = self.report(lambda r: "bounds" in r)["bounds"]
        self.assertTrue(bounds["ok"], bounds)
        outcome = bounds["value"]
        self.assertEqual(outcome["sharedErrors"],
                         ["the item is already in a menu; remove it from that menu first"])
        self.assertEqual(outcome["sharedRefused"], 24)
        deep = "submenus cannot be nested more than 100 levels deep"
        self.assertEqual((outcome["levels"], outcome["chainErrors"], outcome["inBar"]),
                         (100, [deep], deep))
        self.assertEqual(outcome["name"], "Orvane")
        self.assertIsNone(self.shell.process.poll())
        grown = resident_kib(self.shell.process.pid) - start_kib
        self.assertLess(grown, 200 * 1024, "the program grew by %d KiB" % grown)

    def test_2_a_popup_without_a_point_opens_at_the_pointer(self):
        self.report(lambda r: "bounds" in r)
        x, y, _, _ = self.session.window_geometry(self.window)
        self.session.xdotool("windowactivate", "--sync", self.window)
        self.session.xdotool("mousemove", x + 300, y + 200)
        before = mapped_windows(self.session)
        self.gates["popup"].set()
        self.assertIsNone(self.report(lambda r: "popup" in r)["popup"])
        # GTK maps a pixel-sized helper window beside the menu's own.
        def menus():
            return {w: g for w, g in mapped_windows(self.session).items()
                    if w not in before and g[2] > 10 and g[3] > 10}
        shown = harness.wait_until(menus, what="the menu's window")
        self.assertEqual(len(shown), 1, shown)
        (mx, my, _, _), = shown.values()
        self.assertLessEqual(abs(mx - (x + 300)) + abs(my - (y + 200)), 4, shown)
        def closed():
            self.session.xdotool("key", "Escape")
            return not menus()
        harness.wait_until(closed, interval=0.5, what="the menu closed")
        gtk = [line for line in self.shell.stderr.splitlines() if "Gtk" in line or "GLib" in line]
        self.assertEqual(gtk, [], json.dumps(gtk))

    def test_3_a_replaced_menu_bars_keys_deliver_nothing(self):
        self.report(lambda r: "popup" in r)
        self.session.send_keys(self.window, "ctrl+k")
        self.report(lambda r: r.get("menu") == "old-item")
        self.gates["replace"].set()
        self.report(lambda r: r.get("step") == "empty bar")
        self.session.send_keys(self.window, "ctrl+k")
        # The key now reaches the page, after anything the menus shown before would have made
        # of it: the bar's key and the closed context menu's are both gone.
        self.report(lambda r: r.get("key") == "k")
        menu_events = [r for r in shell_session.reports(self.server) if "menu" in r]
        self.assertEqual(menu_events, [{"menu": "old-item"}])


if __name__ == "__main__":
    unittest.main()
