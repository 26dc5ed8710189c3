"""The global page API in WebKitGTK: present before the page's own first script (run at its
first read), frozen, the service members fixed, and calls that the table grants or refuses."""

import unittest

import harness
import shell_session

SCRIPT = """
// The bundles wait for the first read of one of their globals.
const waiting = ['__BRELO__', '__BRELO_IIFE__'].every(
    (name) => typeof Object.getOwnPropertyDescriptor(window, name).get === 'function');
const api = window.__BRELO__;
const { value, ...declared } = Object.getOwnPropertyDescriptor(window, '__BRELO_IIFE__');
const names = ['app', 'core', 'dpi', 'event', 'image', 'menu', 'mocks', 'path', 'tray', 'webview',
               'webviewWindow', 'window'];
const services = ['notification', 'updater', 'windowState'].map((name) => {
    const descriptor = Object.getOwnPropertyDescriptor(api, name);
    const before = api[name];
    try { api[name] = null; } catch (e) {}
    try { delete api[name]; } catch (e) {}
    return { name, writable: descriptor.writable, enumerable: descriptor.enumerable,
             configurable: descriptor.configurable, kept: api[name] === before };
});
Promise.all([settle(api.app.getName()), settle(api.app.getVersion()), settle(api.updater.check())])
    .then(([name, version, check]) => report({
        page: true, waiting, declared, same: value === api,
        frozen: names.every((n) => Object.isFrozen(api[n]) && Object.getPrototypeOf(api[n]) === null),
        services, name, version, check }));
"""


class PageApi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = harness.Session()
        cls.addClassCleanup(cls.session.close)
        cls.server = shell_session.site(cls.session, {"/": shell_session.reporting_page(SCRIPT)})
        shell = shell_session.start_shell(cls.session, cls.server)
        cls.report = shell_session.wait_report(cls.server, lambda r: r.get("page"), program=shell)

    def test_the_bundles_run_at_the_first_read_and_leave_the_globals_a_var_would(self):
        self.assertTrue(self.report["waiting"])
        self.assertEqual(self.report["declared"],
                         {"writable": True, "enumerable": True, "configurable": False})
        self.assertTrue(self.report["same"])

    def test_the_twelve_namespaces_are_frozen_and_have_no_prototype(self):
        self.assertTrue(self.report["frozen"])

    def test_the_service_members_can_be_neither_written_deleted_nor_enumerated(self):
        for service in self.report["services"]:
            self.assertEqual(service, {"name": service["name"], "writable": False, "enumerable": False,
                                       "configurable": False, "kept": True})

    def test_granted_calls_resolve_and_refused_ones_reject_with_the_refusal(self):
        self.assertEqual(self.report["name"], {"ok": True, "value": "Orvane"})
        self.assertEqual(self.report["version"], {"ok": True, "value": "2.6.0"})
        self.assertEqual(self.report["check"], {"ok": False, "error": "Command plugin:updater|check not allowed by ACL"})


if __name__ == "__main__":
    unittest.main()
