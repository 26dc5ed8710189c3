"""The global page API in WebKitGTK: run before the page's own first script, its globals as
declarations make them, frozen, the service members fixed, and calls that the table grants or
refuses."""

import unittest

import harness
import shell_session

SCRIPT = """
// What the page's first script finds: data properties, those the bundles declare as a var
// declares them, and __BRELO__ as the core bundle assigns it.
const globals = {};
for (const name of ['__BRELO__', '__BRELO_IIFE__', '__BRELO_PLUGIN_NOTIFICATION__',
                    '__BRELO_PLUGIN_UPDATER__', '__BRELO_PLUGIN_WINDOW_STATE__']) {
    const { value, ...descriptor } = Object.getOwnPropertyDescriptor(window, name);
    globals[name] = Object.assign(descriptor, { object: typeof value === 'object' });
}
const api = window.__BRELO__;
const same = window.__BRELO_IIFE__ === api;
const deleted = delete window.__BRELO_PLUGIN_UPDATER__;
// A page that defines __BRELO__ replaces the assignment; the service bundles have run anyway.
Object.defineProperty(window, '__BRELO__', { value: 'page', configurable: false });
const defined = { brelo: window.__BRELO__, notification: typeof __BRELO_PLUGIN_NOTIFICATION__,
                  windowState: typeof __BRELO_PLUGIN_WINDOW_STATE__ };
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
        page: true, globals, same, deleted, defined,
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

    def test_the_bundles_have_run_before_the_page_and_left_the_globals_declarations_make(self):
        declared = {"writable": True, "enumerable": True, "configurable": False, "object": True}
        self.assertEqual(self.report["globals"], {
            "__BRELO__": dict(declared, configurable=True), "__BRELO_IIFE__": declared,
            "__BRELO_PLUGIN_NOTIFICATION__": declared, "__BRELO_PLUGIN_UPDATER__": declared,
            "__BRELO_PLUGIN_WINDOW_STATE__": declared})
        self.assertTrue(self.report["same"])
        self.assertFalse(self.report["deleted"])
        self.assertEqual(self.report["defined"],
                         {"brelo": "page", "notification": "object", "windowState": "object"})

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
