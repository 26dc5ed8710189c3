"""The installed program updates itself: `cmake --install` into a temporary prefix lays out the
bundle (with its update helper), the launcher, the desktop file and the icons; the program
started through the launcher finds 2.7.0 offered, replaces the bundle under the prefix with the
signed new one and relaunches from it, and the rest of the installation stays as it was.
(test_update_faults.py starts the launcher again after such an update.)

orvane itself reads no arguments, so nothing could point it at a local update server: the test
shell takes its place in the installed bundle (the install component "test-shell")."""

import os
import unittest

import harness
import update_fixture as uf

BUNDLE = uf.BUNDLE_IN_PREFIX


class InstalledUpdate(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        world = cls.world = uf.UpdateWorld(install=uf.install_prefix)
        cls.addClassCleanup(world.close)
        cls.prefix = os.path.dirname(os.path.dirname(os.path.dirname(world.bundle)))
        cls.installed = uf.snapshot(cls.prefix)
        with open(os.path.join(world.bundle, "Contents", "Info.plist")) as f:
            cls.plist = f.read()
        world.serve_archive(uf.bundle_archive("Orvane-2.7.0.app", world.new_bundle_files()))
        cls.old = world.start()
        cls.status = cls.old.wait(120)
        harness.wait_until(lambda: os.path.exists(os.path.join(world.record, "done")), 60,
                           what="the new bundle's executable")
        cls.new_pid = world.relaunched_pid()

    def test_the_layout_under_the_prefix(self):
        bundle = os.path.join(BUNDLE, "Contents")
        for path in [os.path.join(bundle, "Info.plist"), os.path.join(bundle, "MacOS", "orvane"),
                     os.path.join(bundle, "Resources", "icon.png"), "bin/orvane",
                     "share/applications/%s.desktop" % uf.IDENTIFIER] + [
                         "share/icons/hicolor/%s/apps/%s.png" % (size, uf.IDENTIFIER)
                         for size in ("32x32", "128x128", "256x256", "512x512")]:
            self.assertIn(path, self.installed)
        self.assertIn("<key>CFBundleExecutable</key>\n  <string>orvane</string>", self.plist)
        self.assertIn(os.path.join(bundle, "Helpers", "orvane-update-helper"), self.installed)
        # The launcher is a program of ours, which starts whatever the bundle names.
        with open(os.path.join(self.prefix, "bin", "orvane"), "rb") as f:
            self.assertEqual(f.read(4), b"\x7fELF")
        with open(os.path.join(self.prefix, "share", "applications",
                               uf.IDENTIFIER + ".desktop")) as f:
            desktop = f.read()
        # Notifications name the application by this file, under the identifier.
        self.assertTrue(desktop.startswith("[Desktop Entry]\n"), desktop)
        for line in ("Type=Application", "Name=Orvane", "Exec=%s/bin/orvane" % self.prefix,
                     "Icon=%s" % uf.IDENTIFIER):
            self.assertIn("\n%s\n" % line, desktop)
        self.assertNotIn("@", desktop, "unconfigured placeholder")

    def test_the_installed_program_replaced_its_bundle_and_came_back_from_it(self):
        self.assertEqual(self.status, 0, self.old.stderr)
        self.assertTrue(self.world.installed_is_new())
        self.world.window_of(self.new_pid)
        self.assertEqual(uf.leftovers(self.world.tmpdir), [])

    def test_the_rest_of_the_installation_is_unchanged(self):
        # Every file outside the bundle as it was; the folder that holds the bundle changed only
        # in its time.
        now = uf.snapshot(self.prefix)
        outside = lambda entries: {path: entry for path, entry in entries.items()
                                   if not path.startswith(BUNDLE) and entry[2]}
        self.assertEqual(outside(now), outside(self.installed))
        self.assertEqual(sorted(p for p in now if not p.startswith(BUNDLE)),
                         sorted(p for p in self.installed if not p.startswith(BUNDLE)))


if __name__ == "__main__":
    unittest.main()
