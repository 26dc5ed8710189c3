"""The window under a window manager (openbox): its moves and resizes, its close button, the
menu bar's keys, and a hidden window coming back where it was."""

import time
import unittest

import harness

TITLE = "오르반 Orvane"


class OpenboxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = harness.Session(window_manager=True)
        # Runs even when set-up fails half-way; it ends every program the session started.
        cls.addClassCleanup(cls.session.close)
        keys = ("document.addEventListener('keydown', (e) => { if (e.ctrlKey) "
                + harness.report("{key: e.key}") + " });")
        cls.url = cls.session.serve(routes={"/": lambda r: harness.page(keys)}).url
        cls.probe = cls.session.probe(cls.url, "--hide-on-close")
        cls.probe.wait_event(event="load", phase="finished", timeout=20)
        cls.window = cls.session.find_window(TITLE)
        harness.wait_until(lambda: cls.probe.state()["focused"], what="focus")

    def frame(self):
        """The frame's origin, from the window manager's frame extents."""
        x, y, _, _ = self.session.window_geometry(self.window)
        extents = self.session.window_property(self.window, "_NET_FRAME_EXTENTS")
        left, _, top, _ = [int(v) for v in extents.split("=")[1].split(",")]
        return x - left, y - top

    def test_window_manager_move_and_resize_report_physical_values(self):
        after = self.probe.mark()
        self.session.xdotool("windowsize", self.window, 900, 650)
        self.probe.wait_event(event="window", kind="Resized", after=after,
                              predicate=lambda e: e["size"] == [900, 650])
        self.session.xdotool("windowmove", self.window, 150, 90)
        moved = self.probe.wait_event(event="window", kind="Moved", after=after,
                                      predicate=lambda e: e["position"] == list(self.frame()))
        state = self.probe.state()
        self.assertEqual(state["outer_position"], moved["position"])
        x, y, _, _ = self.session.window_geometry(self.window)
        self.assertEqual(state["inner_position"], [x, y])
        # The frame adds the title bar above the content area.
        self.assertGreater(state["outer_size"][1], state["inner_size"][1])

    def test_a_hidden_window_comes_back_where_it_was(self):
        # Moved by the window manager, so GTK's own idea of the position is stale.
        self.session.xdotool("windowmove", self.window, 240, 160)
        harness.wait_until(lambda: self.probe.state()["outer_position"] == [240, 160],
                           what="the move")
        self.probe.command("hide")
        harness.wait_until(lambda: not self.probe.state()["visible"], what="hidden")
        self.probe.command("show")
        harness.wait_until(lambda: self.probe.state()["visible"], what="shown")
        time.sleep(0.5)  # let the window manager place it, wherever it will
        self.assertEqual(self.probe.state()["outer_position"], [240, 160])
        self.assertEqual(self.frame(), (240, 160))

    def test_close_from_the_window_manager_is_a_close_request(self):
        self.probe.command("show")
        after = self.probe.mark()
        self.session.send_keys(self.window, "alt+F4")
        self.probe.wait_event(event="window", kind="CloseRequested", after=after)
        harness.wait_until(lambda: not self.probe.state()["visible"], what="hidden on close")
        self.assertEqual(self.probe.all_events(event="window", kind="Destroyed"), [])
        self.probe.command("show")
        self.probe.command("focus")

    def test_menu_keys_close_minimise_and_fire_custom_items(self):
        self.probe.command("show")
        harness.wait_until(lambda: self.probe.state()["visible"], what="shown")
        cases = [
            ("ctrl+w", lambda after: self.probe.wait_event(event="window", kind="CloseRequested", after=after)),
            ("ctrl+k", lambda after: self.probe.wait_event(event="run", kind="MenuEvent", id="probe-custom", after=after)),
            ("ctrl+m", lambda after: harness.wait_until(lambda: self.probe.state()["minimized"], what="minimised")),
        ]
        for keys, check in cases:
            with self.subTest(keys=keys):
                self.probe.command("show")
                window = self.session.find_window(TITLE)
                after = self.probe.mark()
                self.session.send_keys(window, keys)
                check(after)
        self.probe.command("show")
        harness.wait_until(lambda: not self.probe.state()["minimized"], what="restored")

    def test_a_context_menu_item_reports_its_id(self):
        self.probe.command("show")
        window = self.session.find_window(TITLE)
        self.session.xdotool("windowactivate", "--sync", window)
        after = self.probe.mark()
        self.assertTrue(self.probe.command("popup")["ok"])
        harness.wait_until(lambda: self.session.x("xdotool", "search", "--onlyvisible",
                                                  "--class", "orvane-gtk-probe").split().__len__() > 1,
                           what="the menu")
        self.session.xdotool("key", "Down", "Return")
        self.probe.wait_event(event="run", kind="MenuEvent", id="popup-item", after=after)

    def test_editing_keys_stay_with_the_page(self):
        self.probe.command("show")
        window = self.session.find_window(TITLE)
        after = self.probe.mark()
        # Select All and Copy are in the menu bar, with no key of their own.
        self.session.send_keys(window, "ctrl+a", "ctrl+c")
        for key in ("a", "c"):
            self.probe.wait_event(event="message", after=after,
                                  predicate=lambda e, key=key: e["text"] == '{"key":"%s"}' % key)

    def test_menu_items_chosen_from_the_menu_bar(self):
        self.probe.command("show")
        window = self.session.find_window(TITLE)
        # F10 opens the first menu; the arrows walk the menu bar as a person would.
        with self.subTest("Select All runs the editing command in the page"):
            self.probe.command("eval getSelection().removeAllRanges()")
            self.session.send_keys(window, "F10", "Right", "Right", "Down", "Down", "Return")
            def selected():
                after = self.probe.mark()
                self.probe.command("eval " + harness.report("{what: 'selection', value: String(getSelection())}"))
                text = self.probe.wait_event(event="message", after=after)["text"]
                return "probe page" in text
            harness.wait_until(selected, what="the page's text selected")
        with self.subTest("About opens the about dialog"):
            self.session.send_keys(window, "F10", "Down", "Return")
            about = self.session.find_window("About Probe")
            self.session.send_keys(about, "Escape")
            harness.wait_until(lambda: not self.session.x("xdotool", "search", "--onlyvisible",
                                                          "--name", "^About Probe$").strip(),
                               what="the dialog closed")

    def test_maximize_and_fullscreen_change_the_state(self):
        self.probe.command("show")
        for on, off, flag in (("maximize", "unmaximize", "maximized"),
                              ("fullscreen on", "fullscreen off", "fullscreen")):
            with self.subTest(flag=flag):
                self.probe.command(on)
                harness.wait_until(lambda: self.probe.state()[flag], what=flag)
                self.probe.command(off)
                harness.wait_until(lambda: not self.probe.state()[flag], what="not " + flag)

    def test_start_dragging_moves_the_window_with_the_held_button(self):
        self.probe.command("show")
        # Under load the window manager may miss the grab of a synthetic press: a broken drag
        # fails every attempt, a slow desktop only the first.
        for attempt in range(3):
            self.session.xdotool("windowmove", self.window, 300, 200)
            harness.wait_until(lambda: self.probe.state()["outer_position"] == [300, 200], what="placed")
            x, y, _, _ = self.session.window_geometry(self.window)
            self.session.xdotool("mousemove", x + 400, y + 100)
            self.session.xdotool("mousedown", 1)
            try:
                self.assertTrue(self.probe.command("drag")["ok"])

                # The window manager takes the pointer over on its own time: keep moving until
                # the window follows, as a hand would.
                def followed():
                    self.session.xdotool("mousemove_relative", "--", -10, -5)
                    position = self.probe.state()["outer_position"]
                    return position[0] <= 260 and position[1] <= 180
                try:
                    harness.wait_until(followed, timeout=15, what="the window following the pointer")
                except TimeoutError:
                    if attempt == 2:
                        raise
                    continue
            finally:
                self.session.xdotool("mouseup", 1)
            after = self.probe.state()["outer_position"]
            self.assertEqual(300 - after[0], 2 * (200 - after[1]))  # the pointer's own slope
            return

    def test_a_close_nobody_prevents_destroys_the_window_and_the_program_runs_on(self):
        with harness.Session(window_manager=True) as session:
            url = session.serve(routes={"/": lambda r: harness.page("")}).url
            probe = session.probe(url)
            try:
                probe.wait_event(event="load", phase="finished", timeout=20)
                session.send_keys(session.find_window(TITLE), "alt+F4")
                probe.wait_event(event="window", kind="CloseRequested")
                probe.wait_event(event="window", kind="Destroyed")
                answer = probe.command("state")
                self.assertEqual(answer["error"], "no window main")
                probe.command("quit")
                self.assertEqual(probe.wait(), 0, probe.stderr)
            finally:
                probe.stop()

    def test_ctrl_q_takes_the_exit_path(self):
        # Last by name: it ends the shared program.
        with harness.Session(window_manager=True) as session:
            url = session.serve(routes={"/": lambda r: harness.page("")}).url
            probe = session.probe(url)
            try:
                probe.wait_event(event="load", phase="finished", timeout=20)
                session.send_keys(session.find_window(TITLE), "ctrl+q")
                self.assertEqual(probe.wait(), 0, probe.stderr)
                kinds = [e["kind"] for e in probe.all_events(event="run")]
                self.assertEqual(kinds[-2:], ["ExitRequested", "Exit"])
            finally:
                probe.stop()


if __name__ == "__main__":
    unittest.main()
