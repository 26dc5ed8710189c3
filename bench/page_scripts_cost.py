#!/usr/bin/python3
"""What Orvane's page scripts cost a document before its own first script runs: the bare engine
(bare-webview) opens a page whose first script reports performance.now() less the navigation's
responseStart, with no user script, with Orvane's page scripts for that site (as
orvane-page-scripts writes them), and with parts of them left out: the page API bundles, the
bridge's own parts, the message relay's world. Interleaved runs after one warm-up round; prints
each variant's median, minimum and maximum (the engine gives whole milliseconds).

    ORVANE_BINARY_DIR=build/release bench/page_scripts_cost.py [rounds]
"""
import json
import os
import signal
import statistics
import subprocess
import sys
import threading
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

PAGE = (b"<!doctype html><html><head><script>const t = performance.now();"
        b"const n = performance.getEntriesByType('navigation')[0];"
        b"fetch('/first?ms=' + (t - n.responseStart));</script></head><body></body></html>")

# The joined top-frame scripts hold one part per block, each opened by this line.
PART = "try {\n"
BUNDLES = ("var __BRELO_IIFE__", "var __BRELO_PLUGIN_")
RELAY_WORLD = "brelo-bridge"


def variant(scripts, keep_script, keep_part):
    """The page scripts with the scripts and the joined scripts' parts that pass the filters."""
    out = dict(scripts, scripts=[])
    for script in scripts["scripts"]:
        if not keep_script(script):
            continue
        parts = script["text"].split(PART)
        if len(parts) > 1:
            script = dict(script, text=PART.join([parts[0]] + [p for p in parts[1:] if keep_part(p)]))
        out["scripts"].append(script)
    return out


def is_bundle(part):
    return part.startswith(BUNDLES)


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 12
    reported = []
    arrived = threading.Event()

    def on_first(request):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(request.path).query)
        reported.append(float(query["ms"][0]))
        arrived.set()
        return 204, {}, b""

    with harness.Session() as session:
        server = session.serve(routes={"/": lambda r: (200, {"Content-Type": "text/html"}, PAGE),
                                       "/first": on_first})
        bare = [harness.binary("bare-webview"), server.url, "--ca-file", session.certificates.ca, "--stay"]
        with open(session.page_scripts(server.url)) as file:
            scripts = json.load(file)
        variants = {
            "no user script": None,
            "all of Orvane's": variant(scripts, lambda s: True, lambda p: True),
            "without the bundles": variant(scripts, lambda s: True, lambda p: not is_bundle(p)),
            "the bundles alone": variant(scripts, lambda s: s["world"] != RELAY_WORLD, is_bundle),
            "the relay alone": variant(scripts, lambda s: s["world"] == RELAY_WORLD, lambda p: True),
            "a trivial script": dict(scripts, scripts=[dict(scripts["scripts"][0], text="window.x = 1;")]),
        }
        programs = {}
        for name, content in variants.items():
            if content is None:
                programs[name] = bare
                continue
            path = os.path.join(session.root, "scripts-%d.json" % len(programs))
            with open(path, "w") as file:
                json.dump(content, file)
            programs[name] = bare + ["--user-scripts", path]

        results = {name: [] for name in programs}
        for number in range(rounds + 1):
            for name, args in programs.items():
                arrived.clear()
                reported.clear()
                program = subprocess.Popen(args, env=session.env, cwd=session.home,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                arrived.wait(20)
                program.send_signal(signal.SIGTERM)
                program.wait(15)
                if number and reported:
                    results[name].append(reported[0])
        print("ms from the response's start to the page's first script, %d rounds" % rounds)
        for name, values in results.items():
            print("%-22s median %5.1f  min %5.1f  max %5.1f" % (
                name, statistics.median(values), min(values), max(values)))


if __name__ == "__main__":
    main()
