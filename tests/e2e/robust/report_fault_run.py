#!/usr/bin/env python3
"""Runs the report program once for every nothrow allocation it makes,
refusing that one allocation, until a run refuses none. A refused run must
say "out of memory" and exit 1 (a sanitizer build also fails it on a leak
or a double release); the run with nothing refused must exit 0. Two runs
per test reach every allocation point a complete run reaches. The accuracy
pass is left out: its exact frames take a second or more per run, and the
address-limit sweep runs it out of memory for real.

usage: report_fault_run.py PROGRAM (built with report_fault_hook.cpp)
"""
import os
import re
import subprocess
import sys
import tempfile

LIMIT = 1000  # far more allocations than the report makes


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        for k in range(1, LIMIT):
            env = dict(os.environ, ALLOC_FAULT_AT=str(k))
            r = subprocess.run([program, "--quiet", "--iterations", "1", "--no-accuracy"], env=env, cwd=work,
                               capture_output=True, text=True, timeout=600)
            refused = re.search(r"^alloc_fault refused", r.stderr, re.M)
            if not refused:
                if r.returncode != 0 or not re.search(
                        r"^alloc_fault none refused", r.stderr, re.M):
                    print("FAIL nothing refused, exit %d: %s"
                          % (r.returncode, r.stderr))
                    return 1
                print("ok: %d allocation points, each refused once" % (k - 1))
                return 0
            if r.returncode != 1 or "out of memory" not in r.stderr:
                print("FAIL allocation %d refused: exit %d, stderr: %s"
                      % (k, r.returncode, r.stderr))
                return 1
            if os.listdir(work):
                print("FAIL allocation %d refused: left %s" % (k, os.listdir(work)))
                return 1
    print("FAIL still refusing after %d allocations" % LIMIT)
    return 1


if __name__ == "__main__":
    sys.exit(main())
