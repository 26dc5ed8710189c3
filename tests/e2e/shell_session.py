"""Helpers for end-to-end tests of orvane-test-shell: a site whose pages report back to the
test over HTTPS, and the shell started on it."""

import json
import threading

import harness

# Page-side helper: report(value) posts JSON to the test's server.
REPORT_SCRIPT = """
window.report = (value) => fetch('/report', { method: 'POST', body: JSON.stringify(value) });
window.settle = (promise) => promise.then((value) => ({ ok: true, value }),
                                          (error) => ({ ok: false, error: String(error) }));
"""


def reporting_page(script, head=""):
    """A page whose first script defines report() and settle() and then runs `script`."""
    return harness.page(REPORT_SCRIPT + script, head)


def no_content(_request):
    return 204, {"Access-Control-Allow-Origin": "*"}, b""


def site(session, pages, extra_routes=None, host="127.0.0.1"):
    """Serves `pages` (path -> html or handler) plus the report endpoint."""
    routes = {path: (page if callable(page) else (lambda r, p=page: p)) for path, page in pages.items()}
    routes["/report"] = no_content
    routes.update(extra_routes or {})
    return session.serve(routes=routes, host=host)


def gated_site(session, script, gate):
    """A site of one reporting page running `script`, whose `gate` path answers only once the
    returned event is set: the page waits there until the test is ready."""
    opened = threading.Event()

    def hold(_request):
        opened.wait(60)
        return no_content(_request)

    return site(session, {"/": reporting_page(script)}, {gate: hold}), opened


def reports(server):
    return [json.loads(r.body) for r in server.logged("POST", "/report")]


def wait_report(server, predicate=lambda report: True, timeout=45.0, program=None):
    """The first report that satisfies `predicate`. On a time-out the error says what the
    server saw and, given the program, how it stands and what it wrote to standard error."""
    def find():
        for report in reports(server):
            if predicate(report):
                return report
        return None
    try:
        return harness.wait_until(find, timeout, what="a report from the page")
    except TimeoutError as error:
        seen = ["%s %s" % (r.method, r.path) for r in server.logged()]
        detail = "; requests: %s" % seen
        if program is not None:
            detail += "; program status: %s; stderr: %s" % (program.process.poll(), program.stderr[-4000:])
        raise TimeoutError(str(error) + detail) from None


def start_shell(session, server, *more, extra_env=None):
    return session.start([harness.binary("orvane-test-shell"), "--content-address", server.url,
                          "--ca-file", session.certificates.ca] + list(more), extra_env)
