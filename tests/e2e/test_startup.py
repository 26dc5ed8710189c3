"""The start-up of the program on the GTK backend: the window "main" on the hosted site, its
user agent, and the page scripts in place before the page's own."""

import unittest

import harness
import shell_session

TITLE = "오르반 Orvane"
USER_AGENT = ("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 "
              "(KHTML, like Gecko) Version/17.6 Safari/605.1.15")

FIRST_SCRIPT = """
report({ first: true, internals: typeof window.__BRELO_INTERNALS__, api: typeof window.__BRELO__,
         marker: window.isBrelo === true, ipc: typeof window.ipc,
         invoke: typeof (window.__BRELO_INTERNALS__ || {}).invoke,
         namespaces: window.__BRELO__ ? Object.keys(window.__BRELO__).sort() : null,
         services: window.__BRELO__ ? ['notification', 'updater', 'windowState'].map((n) => n in window.__BRELO__) : null,
         label: window.__BRELO_INTERNALS__ && window.__BRELO_INTERNALS__.metadata.currentWindow.label });
"""


class StartUp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = harness.Session(screen="1920x1080x24")
        cls.addClassCleanup(cls.session.close)
        cls.server = shell_session.site(cls.session, {"/": shell_session.reporting_page(FIRST_SCRIPT)})
        cls.shell = shell_session.start_shell(cls.session, cls.server)
        cls.report = shell_session.wait_report(cls.server, lambda r: r.get("first"), program=cls.shell)
        cls.window = cls.session.find_window(TITLE)

    def test_the_window_main_has_its_title_size_and_minimum_size(self):
        self.assertEqual(self.session.window_title(self.window), TITLE)
        _, _, width, height = self.session.window_geometry(self.window)
        self.assertEqual((width, height), (1180, 800))
        hints = self.session.window_property(self.window, "WM_NORMAL_HINTS")
        self.assertIn("program specified minimum size: 420 by 600", hints)

    def test_the_site_is_asked_for_its_root_with_the_configured_user_agent(self):
        first = self.server.logged("GET", "/")[0]
        self.assertEqual(first.header("User-Agent"), USER_AGENT)

    def test_the_injected_scripts_run_before_the_pages_own(self):
        self.assertEqual(self.report["internals"], "object")
        self.assertEqual(self.report["invoke"], "function")
        self.assertEqual(self.report["ipc"], "object")
        self.assertTrue(self.report["marker"])
        self.assertEqual(self.report["api"], "object")
        self.assertEqual(self.report["label"], "main")
        self.assertEqual(self.report["namespaces"],
                         sorted(["app", "core", "dpi", "event", "image", "menu", "mocks", "path", "tray",
                                 "webview", "webviewWindow", "window"]))
        self.assertEqual(self.report["services"], [True, True, True])

    def test_nothing_is_written_to_standard_error(self):
        lines = [line for line in self.shell.stderr.splitlines() if "dbus-daemon" not in line]
        self.assertEqual(lines, [])


if __name__ == "__main__":
    unittest.main()
