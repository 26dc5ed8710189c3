"""orvane-test-url from outside: the conformance data's absolute addresses through standard
input and output, and the pattern mode with a compiled and a refused pattern."""

import json
import os
import subprocess
import sys
import unittest

BINARY = os.path.join(os.environ["ORVANE_BINARY_DIR"], "tests", "orvane-test-url")
DATA = os.path.join(os.environ["ORVANE_SOURCE_DIR"], "tests", "data", "url", "urltestdata.json")
FIELDS = ("href", "origin", "protocol", "username", "password", "host", "hostname", "port",
          "pathname", "search", "hash")


def run(lines, *args):
    done = subprocess.run([BINARY, *args], input="".join(l + "\n" for l in lines).encode(),
                          capture_output=True, timeout=120, check=True)
    return [json.loads(line) for line in done.stdout.decode().splitlines()]


class UrlHarness(unittest.TestCase):
    def test_every_absolute_conformance_case(self):
        with open(DATA, encoding="utf-8") as f:
            # Those whose base plays no part: none, or "about:blank" that only "#..." would use.
            cases = [c for c in json.load(f) if isinstance(c, dict)
                     and (c["base"] is None or (c["base"] == "about:blank"
                                                and not c["input"].startswith("#")))]
        lines = [json.dumps(c["input"]) for c in cases]
        results = run(lines)
        self.assertEqual(len(results), len(cases))
        for case, result in zip(cases, results):
            with self.subTest(input=case["input"]):
                if case.get("failure"):
                    self.assertEqual(result, {"failure": True})
                    continue
                self.assertEqual(list(result), list(FIELDS))
                for name in FIELDS:
                    if name in case:
                        self.assertEqual(result[name], case[name], name)

    def test_pattern_mode(self):
        addresses = ['"https://127.0.0.1/x"', '"https://127.0.0.1.attacker.test/"',
                     '"https://127.1/"', '"no address"', "not json"]
        self.assertEqual(run(addresses, "--pattern", "https://127.0.0.1/*"),
                         [{"match": True}, {"match": False}, {"match": True},
                          {"failure": True}, {"failure": True}])
        self.assertEqual(run(['"https://[::1]:8443/"'], "--pattern", "https://[\\:\\:1]:8443/*"),
                         [{"match": True}])
        self.assertEqual(run(['"https://[::1]/"'], "--pattern", "https://[::1]/*"),
                         [{"failure": True}])


if __name__ == "__main__":
    sys.exit(unittest.main())
