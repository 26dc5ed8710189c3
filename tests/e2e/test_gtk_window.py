"""The window on the GTK backend under bare Xvfb: what the attributes make of it, physical
geometry at scale factors 1 and 2, and the window operations."""

import os
import unittest

import harness

TITLE = "오르반 Orvane"


def site(session):
    return session.serve(routes={"/": lambda r: harness.page("")})


class WindowAtScaleOne(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = harness.Session(screen="1920x1080x24")
        # Runs even when set-up fails half-way; it ends every program the session started.
        cls.addClassCleanup(cls.session.close)
        cls.probe = cls.session.probe(site(cls.session).url)
        cls.probe.wait_event(event="load", phase="finished", timeout=20)
        cls.window = cls.session.find_window(TITLE)
        # Taken before any test moves or resizes the window.
        cls.geometry = cls.session.window_geometry(cls.window)
        cls.initial = cls.probe.state()

    def test_title_size_minimum_and_centre_on_the_screen(self):
        self.assertEqual(self.session.window_title(self.window), TITLE)
        x, y, width, height = self.geometry
        self.assertEqual((width, height), (1180, 800))
        self.assertEqual((x, y), ((1920 - 1180) // 2, (1080 - 800) // 2))
        hints = self.session.window_property(self.window, "WM_NORMAL_HINTS")
        self.assertIn("program specified minimum size: 420 by 600", hints)
        self.assertNotIn("maximum size", hints)

    def test_the_interface_reports_what_x_shows(self):
        state = self.initial
        x, y, width, height = self.geometry
        self.assertEqual(state["inner_size"], [width, height])
        self.assertEqual(state["inner_position"], [x, y])
        self.assertEqual(state["title"], TITLE)
        self.assertTrue(state["visible"])
        self.assertEqual(state["scale_factor"], 1)
        self.assertEqual(state["primary_monitor"]["size"], [1920, 1080])
        # The menu bar sits above the web view inside the content area, once the first page has
        # committed (it is realised only then).
        self.assertEqual(state["webview_size"][0], 1180)
        self.assertEqual(state["webview_position"][1] + state["webview_size"][1], 800)
        harness.wait_until(lambda: self.probe.state()["webview_position"][1] > 0,
                           what="the menu bar above the web view")
        self.assertEqual(state["application_name"], "Orvane Probe")
        self.assertIsNotNone(self.probe.wait_event(event="window", kind="Resized",
                                                   predicate=lambda e: e["size"] == [1180, 800]))

    def test_moving_and_resizing_report_the_new_geometry(self):
        after = self.probe.mark()
        self.probe.command("move 100 120")
        self.probe.wait_event(event="window", kind="Moved", after=after,
                              predicate=lambda e: e["position"] == [100, 120])
        self.probe.command("resize 900 700")
        self.probe.wait_event(event="window", kind="Resized", after=after,
                              predicate=lambda e: e["size"] == [900, 700])
        self.assertEqual(self.session.window_geometry(self.window), (100, 120, 900, 700))
        # Below the minimum the window stops at the minimum.
        self.probe.command("resize 100 100")
        self.probe.wait_event(event="window", kind="Resized", after=after,
                              predicate=lambda e: e["size"] == [420, 600])

    def test_hide_and_show_keep_the_window_and_its_page(self):
        self.probe.command("move 200 150")
        harness.wait_until(lambda: self.session.window_geometry(self.window)[:2] == (200, 150))
        self.assertEqual(self.probe.command("hide")["ok"], True)
        state = self.probe.state()
        self.assertFalse(state["visible"])
        self.assertEqual(state["outer_position"], [200, 150])
        after = self.probe.mark()
        self.probe.command("focus")  # a hidden window is not brought back by focus
        self.assertFalse(self.probe.state()["visible"])
        self.probe.command("show")
        window = self.session.find_window(TITLE)
        harness.wait_until(lambda: self.session.window_geometry(window)[:2] == (200, 150),
                           what="the window back at its place")
        self.assertTrue(self.probe.state()["visible"])
        self.assertTrue(self.probe.state()["url"].startswith("https://127.0.0.1:"))
        self.assertEqual([e for e in self.probe.events[after:] if e.get("event") == "load"], [])

    def test_start_dragging_without_a_pressed_button_does_nothing(self):
        self.probe.command("show")
        before = self.probe.state()["outer_position"]
        answer = self.probe.command("drag")
        self.assertTrue(answer["ok"], answer)
        # No move was begun: the pointer is not grabbed and the window stays where it was.
        window = self.session.find_window(TITLE)
        x, y, _, _ = self.session.window_geometry(window)
        self.session.xdotool("mousemove", x + 50, y + 50)
        self.session.xdotool("mousemove", x + 5, y + 5)
        self.assertEqual(self.probe.state()["outer_position"], before)


class Theme(unittest.TestCase):
    def test_the_theme_follows_gtk_settings(self):
        with harness.Session() as session:
            folder = os.path.join(session.env["XDG_CONFIG_HOME"], "gtk-3.0")
            os.makedirs(folder)
            with open(os.path.join(folder, "settings.ini"), "w") as f:
                f.write("[Settings]\ngtk-application-prefer-dark-theme=1\n")
            probe = session.probe(site(session).url)
            probe.wait_event(event="run", kind="Ready", timeout=20)
            self.assertEqual(probe.state()["theme"], "dark")


class WindowAtScaleTwo(unittest.TestCase):
    def test_geometry_is_physical(self):
        with harness.Session(screen="3840x2160x24", scale=2) as session:
            probe = session.probe(site(session).url)
            try:
                probe.wait_event(event="window", kind="Resized",
                                 predicate=lambda e: e["size"] == [2360, 1600], timeout=20)
                window = session.find_window(TITLE)
                x, y, width, height = session.window_geometry(window)
                self.assertEqual((width, height), (2360, 1600))
                state = probe.state()
                self.assertEqual(state["scale_factor"], 2)
                self.assertEqual(state["inner_size"], [2360, 1600])
                self.assertEqual(state["inner_position"], [x, y])
                self.assertEqual(state["primary_monitor"]["size"], [3840, 2160])
                self.assertEqual(state["primary_monitor"]["scale_factor"], 2)
                self.assertIn("program specified minimum size: 840 by 1200",
                              session.window_property(window, "WM_NORMAL_HINTS"))
                after = probe.mark()
                probe.command("move 300 200")
                probe.wait_event(event="window", kind="Moved", after=after,
                                 predicate=lambda e: e["position"] == [300, 200])
                self.assertEqual(session.window_geometry(window)[:2], (300, 200))
            finally:
                probe.stop()


if __name__ == "__main__":
    unittest.main()
