"""The window-state file across launches under a window manager (openbox): the geometry the
window manager gave the window is saved at quit and restored at the next launch, the window
manager's close hides the window, a second launch brings it back and ends by itself, quitting
while hidden saves it as not visible, and a maximised window comes back maximised."""

import json
import os
import unittest

import harness
import shell_session

TITLE = "오르반 Orvane"
SCREEN = (1920, 1080)
CREATED = (1180, 800)
PAGE = shell_session.reporting_page("report({ loaded: true });")


def state_text(width, height, x, y, prev_x, prev_y, maximized=False, visible=True):
    """The file as the program writes it for the one window "main"."""
    flag = lambda value: "true" if value else "false"
    return ('{\n  "main": {\n'
            '    "width": %d,\n    "height": %d,\n    "x": %d,\n    "y": %d,\n'
            '    "prev_x": %d,\n    "prev_y": %d,\n    "maximized": %s,\n    "visible": %s,\n'
            '    "decorated": true,\n    "fullscreen": false\n  }\n}'
            % (width, height, x, y, prev_x, prev_y, flag(maximized), flag(visible)))


class Desktop:
    """One session under openbox with the local site, and the program launched on it."""

    def __init__(self, test):
        self.session = harness.Session(window_manager=True, screen="%dx%dx24" % SCREEN)
        test.addCleanup(self.session.close)
        self.server = shell_session.site(self.session, {"/": PAGE})
        self.file = os.path.join(self.session.env["XDG_CONFIG_HOME"], "app.orvane.desktop",
                                 ".window-state.json")

    def launch(self):
        """Starts the program and gives it with its window once the page has loaded."""
        loaded = len([r for r in shell_session.reports(self.server) if r.get("loaded")])
        shell = shell_session.start_shell(self.session, self.server)
        harness.wait_until(lambda: len([r for r in shell_session.reports(self.server)
                                        if r.get("loaded")]) > loaded,
                           timeout=30, what="the page of this launch")
        return shell, self.session.find_window(TITLE)

    def quit(self, shell, window):
        self.session.send_keys(window, "ctrl+q")
        return shell.wait()

    def saved(self):
        with open(self.file, encoding="utf-8") as f:
            return f.read()

    # -- what X shows -------------------------------------------------------------------------
    def frame_geometry(self, window):
        """The frame's origin and the content area's size, physical pixels."""
        x, y, width, height = self.session.window_geometry(window)
        extents = self.session.window_property(window, "_NET_FRAME_EXTENTS")
        left, _, top, _ = [int(v) for v in extents.split("=")[1].split(",")]
        return x - left, y - top, width, height

    def wait_geometry(self, window, expected, what):
        harness.wait_until(lambda: self.frame_geometry(window) == expected, what=what)

    def maximised(self, window):
        state = self.session.window_property(window, "_NET_WM_STATE")
        return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state

    def mapped(self, window):
        return "IsViewable" in self.session.x("xwininfo", "-id", str(window))

    def place(self, window, x, y, width, height):
        """Resizes and moves the window through the window manager, as its user would."""
        self.session.xdotool("windowsize", window, width, height)
        self.session.xdotool("windowmove", window, x, y)
        self.wait_geometry(window, (x, y, width, height), "the window manager's move and resize")

    def double_click_title_bar(self, window):
        """Openbox toggles maximisation on a double click in the title bar."""
        x, y, width, _ = self.session.window_geometry(window)
        self.session.xdotool("mousemove", x + width // 2, y - 8)
        self.session.xdotool("click", "--repeat", 2, "--delay", 80, 1)


class WindowStateFile(unittest.TestCase):
    def test_geometry_close_reopen_and_quit_while_hidden_across_launches(self):
        desktop = Desktop(self)
        centred = ((SCREEN[0] - CREATED[0]) // 2, (SCREEN[1] - CREATED[1]) // 2)

        # First launch: no file yet, so the window is created centred at its own size.
        shell, window = desktop.launch()
        desktop.wait_geometry(window, centred + CREATED, "the window centred")
        desktop.place(window, 150, 90, 900, 650)
        self.assertEqual(desktop.quit(shell, window), 0, shell.stderr)
        # Physical pixels, the frame's origin, the place it left, in the file's own layout.
        self.assertEqual(desktop.saved(), state_text(900, 650, 150, 90, *centred))

        # Second launch: the window comes back where the window manager had put it.
        shell, window = desktop.launch()
        desktop.wait_geometry(window, (150, 90, 900, 650), "the window restored")

        with self.subTest("the window manager's close hides the window and the program runs on"):
            desktop.session.send_keys(window, "alt+F4")
            harness.wait_until(lambda: not desktop.mapped(window), what="the window hidden")
            self.assertIsNone(shell.process.poll())
            # The same X window: hidden, not destroyed.
            windows = desktop.session.x("xdotool", "search", "--name", "^%s$" % TITLE).split()
            self.assertIn(str(window), windows)

        with self.subTest("a second launch shows the window and ends by itself"):
            second = shell_session.start_shell(desktop.session, desktop.server)
            self.assertEqual(second.wait(), 0, second.stderr)
            harness.wait_until(lambda: desktop.mapped(window), what="the window shown again")
            desktop.wait_geometry(window, (150, 90, 900, 650), "the window back at its place")
            self.assertIsNone(shell.process.poll())

        with self.subTest("quitting while hidden saves the window as not visible"):
            desktop.session.send_keys(window, "alt+F4")
            harness.wait_until(lambda: not desktop.mapped(window), what="the window hidden again")
            shell.signal(15)  # the window takes no keys while hidden; SIGTERM is a quit
            self.assertEqual(shell.wait(), 0, shell.stderr)
            self.assertEqual(desktop.saved(),
                             state_text(900, 650, 150, 90, *centred, visible=False))

        # Third launch: the window is created visible, so it shows at its place all the same.
        shell, window = desktop.launch()
        desktop.wait_geometry(window, (150, 90, 900, 650), "the hidden window restored shown")
        self.assertEqual(desktop.quit(shell, window), 0, shell.stderr)
        self.assertEqual(json.loads(desktop.saved())["main"]["visible"], True)

    def test_a_maximised_window_comes_back_maximised_with_its_normal_geometry(self):
        desktop = Desktop(self)
        normal = (200, 120, 1000, 700)

        shell, window = desktop.launch()
        desktop.place(window, *normal)
        desktop.double_click_title_bar(window)
        harness.wait_until(lambda: desktop.maximised(window), what="the window maximised")
        maximised_at = desktop.frame_geometry(window)[:2]
        self.assertEqual(desktop.quit(shell, window), 0, shell.stderr)
        # The size and the place to return to are the normal ones; x and y are the maximised place.
        expected = state_text(1000, 700, *maximised_at, 200, 120, maximized=True)
        self.assertEqual(desktop.saved(), expected)

        # Comes back maximised; quitting again while maximised keeps the normal geometry.
        shell, window = desktop.launch()
        harness.wait_until(lambda: desktop.maximised(window), what="the window back maximised")
        self.assertEqual(desktop.quit(shell, window), 0, shell.stderr)
        self.assertEqual(desktop.saved(), expected)

        # Unmaximised in the next launch, it returns to the normal geometry of the first.
        shell, window = desktop.launch()
        harness.wait_until(lambda: desktop.maximised(window), what="maximised once more")
        desktop.double_click_title_bar(window)
        harness.wait_until(lambda: not desktop.maximised(window), what="the window unmaximised")
        desktop.wait_geometry(window, normal, "the normal geometry")
        self.assertEqual(desktop.quit(shell, window), 0, shell.stderr)


if __name__ == "__main__":
    unittest.main()
