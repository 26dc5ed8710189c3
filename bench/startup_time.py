#!/usr/bin/python3
"""Whole-process start-up: time from starting the program to the page's load event, Orvane
(orvane-test-shell) against a bare WebKitGTK program opening the same page, interleaved runs
under Xvfb on a private bus. Prints each program's median and their ratio.

    ORVANE_BINARY_DIR=build/release bench/startup_time.py [runs]
"""
import os
import signal
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

PAGE = ("<!doctype html><html><head><meta charset='utf-8'><title>start</title></head>"
        "<body><h1>Start-up benchmark</h1><script>addEventListener('load', () => "
        "fetch('/loaded', { method: 'POST' }));</script></body></html>")


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 15
    loaded = threading.Event()
    arrivals = []

    def on_loaded(_request):
        arrivals.append(time.monotonic())
        loaded.set()
        return 204, {}, b""

    with harness.Session() as session:
        server = session.serve(routes={"/": lambda r: PAGE, "/loaded": on_loaded})
        ca = session.certificates.ca
        programs = {
            "orvane": [harness.binary("orvane-test-shell"), "--content-address", server.url, "--ca-file", ca],
            "bare": [harness.binary("bare-webview"), server.url, "--ca-file", ca, "--stay"],
        }
        times = {name: [] for name in programs}
        # One warm-up run each, then interleaved measured runs.
        for round_number in range(runs + 1):
            for name, args in programs.items():
                loaded.clear()
                start = time.monotonic()
                program = session.start(args)
                if not loaded.wait(60):
                    raise RuntimeError(name + " did not load the page")
                if round_number:
                    times[name].append(arrivals[-1] - start)
                program.signal(signal.SIGTERM)
                program.wait(15)
        for name, values in times.items():
            print("%-7s median %.1f ms  (min %.1f, max %.1f, %d runs)" % (
                name, 1000 * statistics.median(values), 1000 * min(values), 1000 * max(values), len(values)))
        ratio = statistics.median(times["orvane"]) / statistics.median(times["bare"])
        print("ratio orvane/bare %.3f (overhead %+.1f%%)" % (ratio, 100 * (ratio - 1)))


if __name__ == "__main__":
    main()
