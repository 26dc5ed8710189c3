#!/usr/bin/python3
"""Round trip of a trivial granted command ("plugin:app|name") from a real page in WebKitGTK,
side by side in one run: the bridge over the ipc scheme and over the message handler, and the
engine's own round trip in a bare WebKitGTK program whose "ipc" scheme answers at once, once
with a plain fetch and once with a request of the bridge's own shape (method, headers, the JSON
text of the call). A fifth program, the bare one carrying Orvane's page scripts and called
through the bridge's invoke, shows what the page side costs without any native bridge work.
Rounds are interleaved. Prints medians per call and the ratios.

    ORVANE_BINARY_DIR=build/release bench/bridge_roundtrip.py [calls] [rounds]
"""
import json
import os
import signal
import statistics
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

MEASURE = """
const calls = %d;
const one = %s;
async function run() {
  for (let i = 0; i < 50; ++i) await one();
  // The page's clock ticks in whole milliseconds: time batches, not single calls.
  const batches = [];
  for (let b = 0; b < 9; ++b) {
    const t = performance.now();
    for (let i = 0; i < calls; ++i) await one();
    batches.push((performance.now() - t) / calls);
  }
  batches.sort((a, b) => a - b);
  fetch('/result', { method: 'POST', body: JSON.stringify({ median: batches[batches.length >> 1] }) });
}
addEventListener('load', () => run().catch((e) => fetch('/result', { method: 'POST', body: JSON.stringify({ error: String(e) }) })));
"""

BRIDGE_CALL = "() => window.__BRELO_INTERNALS__.invoke('plugin:app|name')"
BARE_PLAIN = "() => fetch('ipc://localhost/plugin%3Aapp%7Cname').then((r) => r.json())"
# What the bridge's page side sends for this call (its JSON text, marked by the body guard) and
# reads of the answer.
BARE_SAME_SHAPE = """() => fetch('ipc://localhost/plugin%3Aapp%7Cname', { method: 'POST', body: '{}',
    headers: { 'Content-Type': 'application/json', 'Brelo-Callback': '3456789012',
               'Brelo-Error': '1234567890', 'Brelo-Invoke-Key': '0123456789abcdefghij',
               'Brelo-Body-Key': 'abcdefghij0123456789' } })
    .then((r) => r.headers.get('Brelo-Response') === 'ok' ? r.json() : Promise.reject(r.status))"""
BLOCK_SCHEME = "<meta http-equiv='Content-Security-Policy' content=\"connect-src 'self'\">"


def page(call, calls, head=""):
    return ("<!doctype html><html><head><meta charset='utf-8'>%s<script>%s</script></head>"
            "<body>round trip</body></html>" % (head, MEASURE % (calls, call)))


def main():
    calls = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    # A run's figure depends on where its processes happen to run (one configuration's runs
    # spread by about 15%), so many short runs beat a few long ones.
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 25
    results = []
    got = threading.Event()

    def on_result(request):
        results.append(json.loads(request.body))
        got.set()
        return 204, {}, b""

    with harness.Session() as session:
        server = session.serve(routes={
            "/bridge": lambda r: page(BRIDGE_CALL, calls),
            "/message": lambda r: page(BRIDGE_CALL, calls, BLOCK_SCHEME),
            "/bare": lambda r: page(BARE_PLAIN, calls),
            "/bare-shaped": lambda r: page(BARE_SAME_SHAPE, calls),
            "/result": on_result,
        })
        ca = session.certificates.ca
        scripts = session.page_scripts(server.url)
        runs = {
            "ipc scheme": [harness.binary("orvane-test-shell"), "--content-address", server.url + "bridge",
                           "--ca-file", ca],
            "message": [harness.binary("orvane-test-shell"), "--content-address", server.url + "message",
                        "--ca-file", ca],
            "bare plain": [harness.binary("bare-webview"), server.url + "bare", "--ca-file", ca,
                           "--echo-scheme", "--stay"],
            "bare shaped": [harness.binary("bare-webview"), server.url + "bare-shaped", "--ca-file", ca,
                            "--echo-scheme", "--stay"],
            "page side": [harness.binary("bare-webview"), server.url + "bridge", "--ca-file", ca,
                          "--echo-scheme", "--stay", "--user-scripts", scripts],
        }
        samples = {name: [] for name in runs}
        for _ in range(rounds):
            for name, args in runs.items():
                got.clear()
                program = session.start(args)
                if not got.wait(120):
                    raise RuntimeError(name + " gave no result")
                if "error" in results[-1]:
                    raise RuntimeError(name + ": " + results[-1]["error"])
                samples[name].append(results[-1]["median"])
                program.signal(signal.SIGTERM)
                program.wait(15)
        medians = {name: statistics.median(values) for name, values in samples.items()}
        for name, median in medians.items():
            print("%-12s %.3f ms per call (median of 9 batches of %d calls, median of %d runs: %s)" % (
                name, median, calls, rounds, ", ".join("%.3f" % v for v in samples[name])))
        # Runs of one round ran one after the other: their ratio is the steadier figure.
        for name in ("ipc scheme", "message", "page side"):
            for bare in ("bare shaped", "bare plain"):
                ratio = medians[name] / medians[bare]
                paired = statistics.median(a / b for a, b in zip(samples[name], samples[bare]))
                print("%-12s / %-11s %.2f (%+.0f%%), median of the rounds' ratios %.2f" % (
                    name, bare + ":", ratio, 100 * (ratio - 1), paired))


if __name__ == "__main__":
    main()
