"""The window-state file across launches under a window manager (openbox): the geometry the
window manager gave the window is saved at quit and restored at the next launch, the window
manager's close hides the window, a second launch brings it back and ends by itself, quitting
while hidden saves it as not visible, and a maximised or full-screen window comes back so with
its normal geometry. A file with a size or place the screen cannot show gives a window that
fits it, and a minimised window restored records no place off the screen. A FIFO or a device
where the file belongs, or at the end of its link, is neither read nor replaced."""

import json
import os
import shutil
import stat
import sys
import unittest

import harness
import shell_session

TITLE = "오르반 Orvane"
SCREEN = (1920, 1080)
CREATED = (1180, 800)
PAGE = shell_session.reporting_page("""
Promise.all([
    __BRELO__.event.listen('brelo://move', (e) => report({ move: e.payload })),
    __BRELO__.event.listen('brelo://resize', (e) => report({ resize: e.payload })),
]).then(() => report({ loaded: true }));
""")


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

    def __init__(self, test, window_manager=True):
        self.window_manager = window_manager
        self.session = harness.Session(window_manager=window_manager, screen="%dx%dx24" % SCREEN)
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
        if self.window_manager:
            self.session.send_keys(window, "ctrl+q")
        else:
            shell.signal(15)  # bare X activates no window for keys; SIGTERM is a quit too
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

    def frame_window_place(self, window):
        """Where the window manager's frame window itself is, as X has it now."""
        tree = self.session.x("xwininfo", "-tree", "-id", str(window))
        parent = [line.split(":")[1].split()[0] for line in tree.splitlines()
                  if line.strip().startswith("Parent window id:")][0]
        x, y, _, _ = self.session.window_geometry(int(parent, 16))
        return x, y

    def has_state(self, window, name):
        return name in self.session.window_property(window, "_NET_WM_STATE")

    def fits_the_screen(self, window):
        """The window lies inside the screen (on bare X there is no frame around it)."""
        x, y, width, height = self.session.window_geometry(window)
        return 0 <= x and 0 <= y and x + width <= SCREEN[0] and y + height <= SCREEN[1]

    def write_state(self, width, height, x, y, prev_x=0, prev_y=0, maximized=False):
        os.makedirs(os.path.dirname(self.file), exist_ok=True)
        with open(self.file, "w", encoding="utf-8") as f:
            f.write(state_text(width, height, x, y, prev_x, prev_y, maximized))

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


class FilesTheScreenCannotShow(unittest.TestCase):
    def test_the_window_fits_the_screen_and_the_file_is_kept_until_the_next_save(self):
        # On bare X, where no window manager would cut the window down or pull it back.
        cases = [
            ("100000 by 100000", (100000, 100000, 0, 0)),
            ("30000 by 30000", (30000, 30000, 100, 100)),
            ("a negative place", (900, 700, -5000, -3000)),
            ("a place on a monitor that is gone", (900, 700, 2500, 300)),
        ]
        for name, saved in cases:
            with self.subTest(name):
                desktop = Desktop(self, window_manager=False)
                desktop.write_state(*saved)
                written = desktop.saved()
                shell, window = desktop.launch()
                harness.wait_until(lambda: desktop.fits_the_screen(window), what="the window fitting")
                self.assertEqual(desktop.saved(), written)
                self.assertEqual(desktop.quit(shell, window), 0, shell.stderr)
                entry = json.loads(desktop.saved())["main"]
                self.assertLessEqual(entry["width"], SCREEN[0])
                self.assertLessEqual(entry["height"], SCREEN[1])
                desktop.session.close()


def make_special(path, kind):
    """A FIFO, or a character device with the numbers of /dev/zero (where mknod is refused, a
    FIFO stands in)."""
    if kind == "device":
        try:
            os.mknod(path, 0o600 | stat.S_IFCHR, os.makedev(1, 5))
            return
        except PermissionError:
            print("no character device can be made here: a FIFO stands in", file=sys.stderr)
    os.mkfifo(path, 0o600)


def identity(path):
    info = os.lstat(path)
    link = os.readlink(path) if stat.S_ISLNK(info.st_mode) else None
    return (info.st_dev, info.st_ino, info.st_mode, info.st_rdev, info.st_mtime_ns, link)


class NotARegularFile(unittest.TestCase):
    def test_start_and_quit_leave_it_as_it_was(self):
        desktop = Desktop(self, window_manager=False)
        folder = os.path.dirname(desktop.file)
        elsewhere = os.path.join(desktop.session.root, "dev")
        cases = [("a FIFO", "fifo", False), ("a link to a FIFO", "fifo", True),
                 ("a link to a character device", "device", True)]
        for name, kind, through_link in cases:
            with self.subTest(name):
                for place in (folder, elsewhere):
                    shutil.rmtree(place, ignore_errors=True)
                    os.makedirs(place)
                thing = os.path.join(elsewhere, "zero") if through_link else desktop.file
                make_special(thing, kind)
                if through_link:
                    os.symlink(thing, desktop.file)
                before = (identity(thing), identity(desktop.file))
                # Start-up that waited on the FIFO would show no page.
                shell, window = desktop.launch()
                self.assertEqual(desktop.quit(shell, window), 0, shell.stderr)
                self.assertEqual((identity(thing), identity(desktop.file)), before)
                self.assertEqual(os.listdir(folder), [".window-state.json"])
                self.assertEqual(os.listdir(elsewhere), ["zero"] if through_link else [])


class MinimisedAndFullScreen(unittest.TestCase):
    def on_screen(self, x, y):
        return 0 <= x < SCREEN[0] and 0 <= y < SCREEN[1]

    def test_a_maximised_window_returning_to_a_place_below_the_screen_comes_back_on_it(self):
        desktop = Desktop(self)
        desktop.write_state(900, 700, 0, 0, 583, 1920, maximized=True)
        shell, window = desktop.launch()
        harness.wait_until(lambda: desktop.maximised(window), what="maximised")
        desktop.double_click_title_bar(window)
        harness.wait_until(lambda: not desktop.maximised(window), what="unmaximised")
        harness.wait_until(lambda: desktop.frame_geometry(window)[2:] == (900, 700), what="900x700")
        x, y, _, _ = desktop.frame_geometry(window)
        self.assertTrue(self.on_screen(x, y) and self.on_screen(x + 900, y + 700), (x, y))
        self.assertEqual(desktop.quit(shell, window), 0, shell.stderr)

    def test_minimise_restore_and_quit_record_only_places_on_the_screen(self):
        desktop = Desktop(self)
        shell, window = desktop.launch()
        desktop.place(window, 300, 200, 900, 700)
        placed = desktop.frame_window_place(window)
        desktop.session.send_keys(window, "ctrl+m")
        harness.wait_until(lambda: desktop.has_state(window, "_NET_WM_STATE_HIDDEN")
                           and not desktop.mapped(window), what="the window minimised")
        # Openbox moves the frame of a minimised window away (below the screen, in steps);
        # restore it once that has begun, so that the frame is elsewhere when X maps it again.
        try:
            harness.wait_until(lambda: desktop.frame_window_place(window) != placed, timeout=5,
                               what="the frame moved away")
        except TimeoutError:
            pass  # a window manager that leaves the frame in place
        desktop.session.xdotool("windowactivate", window)
        harness.wait_until(lambda: desktop.mapped(window)
                           and not desktop.has_state(window, "_NET_WM_STATE_HIDDEN"),
                           what="the window restored")
        desktop.wait_geometry(window, (300, 200, 900, 700), "the window back at its place")
        self.assertEqual(desktop.quit(shell, window), 0, shell.stderr)
        # Saved: the place the window manager gave it, and the one it left for it (the centre).
        centred = ((SCREEN[0] - CREATED[0]) // 2, (SCREEN[1] - CREATED[1]) // 2)
        self.assertEqual(desktop.saved(), state_text(900, 700, 300, 200, *centred))
        # The page heard of the places the window really had, nothing on the way.
        moves = {(r["move"]["x"], r["move"]["y"])
                 for r in shell_session.reports(desktop.server) if "move" in r}
        self.assertIn((300, 200), moves)
        self.assertLessEqual(moves, {centred, (300, 200)})

    def test_full_screen_at_quit_keeps_the_normal_geometry_for_the_next_launch(self):
        desktop = Desktop(self)
        normal = (300, 200, 900, 700)
        shell, window = desktop.launch()
        desktop.place(window, *normal)
        desktop.session.send_keys(window, "ctrl+super+f")
        harness.wait_until(lambda: desktop.has_state(window, "_NET_WM_STATE_FULLSCREEN"),
                           what="full screen")
        harness.wait_until(lambda: desktop.session.window_geometry(window)[2:] == SCREEN,
                           what="the window filling the screen")
        self.assertEqual(desktop.quit(shell, window), 0, shell.stderr)
        entry = json.loads(desktop.saved())["main"]
        self.assertEqual((entry["x"], entry["y"], entry["width"], entry["height"]), normal)
        self.assertTrue(entry["fullscreen"])

        shell, window = desktop.launch()
        harness.wait_until(lambda: desktop.has_state(window, "_NET_WM_STATE_FULLSCREEN"),
                           what="back in full screen")
        desktop.session.send_keys(window, "ctrl+super+f")
        harness.wait_until(lambda: not desktop.has_state(window, "_NET_WM_STATE_FULLSCREEN"),
                           what="out of full screen")
        desktop.wait_geometry(window, normal, "the normal geometry back")
        self.assertEqual(desktop.quit(shell, window), 0, shell.stderr)
        entry = json.loads(desktop.saved())["main"]
        self.assertEqual((entry["x"], entry["y"], entry["width"], entry["height"]), normal)
        self.assertFalse(entry["fullscreen"])


if __name__ == "__main__":
    unittest.main()
