#!/usr/bin/python3
"""Whole-process start-up: time from starting the program to the page's load event, Orvane
(orvane-test-shell) against a bare WebKitGTK program (bare-webview) opening the same page, in
interleaved pairs under Xvfb on a private bus, after one warm-up run of each.

Both programs run with the start-up probe preloaded (bench/startup_probe.cpp), which splits
each run into: exec and linking (process start to the probe's constructor), main to load_uri,
load_uri to the page's commit, commit to the load's finish, and finish to the load event's
report reaching the server. Prints every run, then each program's medians and their ratio, then
the dynamic loader's own figures (LD_DEBUG=statistics) and the libraries each program loads.

With --with-scripts a third program joins each round: the bare engine with Orvane's page
scripts added as Orvane adds them (written by orvane-page-scripts for the same site), which tells
the scripts' own cost from the rest of the program's.

    ORVANE_BINARY_DIR=build/release bench/startup_time.py [pairs] [--with-scripts]
"""
import os
import re
import signal
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

PAGE = ("<!doctype html><html><head><meta charset='utf-8'><title>start</title></head>"
        "<body><h1>Start-up benchmark</h1><script>addEventListener('load', () => "
        "fetch('/loaded', { method: 'POST' }));</script></body></html>")

MOMENTS = ["init", "load_uri", "committed", "finished"]
# Each column: its name and the moments it lies between ("spawn" and "loaded" are the runner's).
COLUMNS = [
    ("exec+link", "spawn", "init"),
    ("main>load_uri", "init", "load_uri"),
    ("load_uri>commit", "load_uri", "committed"),
    ("commit>finish", "committed", "finished"),
    ("finish>event", "finished", "loaded"),
    ("total", "spawn", "loaded"),
]


def probe_library():
    path = harness.binary("startup-probe.so")
    if not os.path.exists(path):
        raise SystemExit("no %s: build the bench folder first" % path)
    return path


def one_run(session, args, probe, loaded, arrivals):
    loaded.clear()
    start = time.monotonic()
    program = session.start(args, {"LD_PRELOAD": probe})
    if not loaded.wait(60):
        raise RuntimeError(args[0] + " did not load the page")
    moments = {"spawn": start, "loaded": arrivals[-1]}
    for moment in MOMENTS:
        moments[moment] = program.wait_event(timeout=15, probe=moment)["t"]
    program.signal(signal.SIGTERM)
    program.wait(15)
    return {name: 1000 * (moments[end] - moments[begin]) for name, begin, end in COLUMNS}


def loader_figures(session, args):
    """The dynamic loader's statistics and the number of objects it loaded, from one run."""
    env = dict(session.env, LD_DEBUG="statistics,libs")
    program = subprocess.Popen(args, env=env, cwd=session.home, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # The figures are printed before main; the libraries a program opens later come after it.
    time.sleep(3)
    program.send_signal(signal.SIGTERM)
    _, err = program.communicate(timeout=15)
    text = err.decode("utf-8", "replace")
    main_pid = str(program.pid)
    handed = re.search(r"^\s*%s:\s+transferring control" % main_pid, text, re.M)
    at_exec = text[:handed.start()] if handed else text
    figures = {
        "objects at exec": len(set(re.findall(r"^\s*%s:\s+calling init: (\S+)" % main_pid, at_exec, re.M))),
        "objects opened later": len(set(re.findall(r"^\s*%s:\s+calling init: (\S+)" % main_pid,
                                                    text[len(at_exec):], re.M))),
    }
    cycles = re.search(r"total startup time in dynamic loader: ([\d,]+) cycles", text)
    if cycles:
        figures["loader cycles"] = int(cycles.group(1).replace(",", ""))
    relocations = re.search(r"number of relocations: (\d+)", text)
    if relocations:
        figures["relocations"] = int(relocations.group(1))
    return figures


def main():
    arguments = [a for a in sys.argv[1:] if not a.startswith("--")]
    pairs = int(arguments[0]) if arguments else 25
    with_scripts = "--with-scripts" in sys.argv[1:]
    loaded = threading.Event()
    arrivals = []
    probe = probe_library()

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
        if with_scripts:
            programs["scripts"] = programs["bare"] + ["--user-scripts", session.page_scripts(server.url)]
        runs = {name: [] for name in programs}
        header = "%-7s %4s " % ("program", "run") + " ".join("%15s" % c for c, _, _ in COLUMNS)
        print(header)
        for number in range(pairs + 1):
            for name, args in programs.items():
                figures = one_run(session, args, probe, loaded, arrivals)
                if number == 0:
                    continue  # the warm-up
                runs[name].append(figures)
                print("%-7s %4d " % (name, number) +
                      " ".join("%15.1f" % figures[c] for c, _, _ in COLUMNS), flush=True)
        print()
        print("medians (ms) over %d pairs" % pairs)
        print(header.replace(" run", "    "))
        medians = {}
        for name, values in runs.items():
            medians[name] = {c: statistics.median(v[c] for v in values) for c, _, _ in COLUMNS}
            print("%-7s %4s " % (name, "") + " ".join("%15.1f" % medians[name][c] for c, _, _ in COLUMNS))
        totals = {name: [v["total"] for v in values] for name, values in runs.items()}
        for name, values in totals.items():
            print("%-7s total: median %.1f ms (min %.1f, max %.1f)" % (
                name, statistics.median(values), min(values), max(values)))
        ratio = medians["orvane"]["total"] / medians["bare"]["total"]
        print("ratio orvane/bare %.3f (overhead %+.1f%%, %+.1f ms)" % (
            ratio, 100 * (ratio - 1), medians["orvane"]["total"] - medians["bare"]["total"]))
        pair_ratios = [o / b for o, b in zip(totals["orvane"], totals["bare"])]
        print("median of the pairs' ratios orvane/bare %.3f" % statistics.median(pair_ratios))
        print("commit>finish orvane - bare: %+.1f ms" % (
            medians["orvane"]["commit>finish"] - medians["bare"]["commit>finish"]))
        print()
        for name, args in programs.items():
            figures = loader_figures(session, args)
            print("%-7s loader: " % name + ", ".join("%s %s" % item for item in figures.items()))


if __name__ == "__main__":
    main()
