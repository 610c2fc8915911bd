#!/usr/bin/env python3
"""Runs the report and the window program under a sweep of real limits on
their address space (RLIMIT_AS through address_limit_exec) and checks that
exhausted memory always ends as documented:

- no run ends by a signal;
- a report run exits 0 with all its files, or 1 saying "out of memory" with
  no JSON file, no chart and only whole PNG files (each ends with IEND);
- a window run (under Xvfb, closed after a moment) exits 0 on close, or 1
  when its window could not be created.

The sweep starts at the lowest limit at which the program starts (found by
bisection: below it the loader exits 127, or a library's load-time
constructor aborts before the program's own code runs) and goes
to far above a whole run. Steps are 1/8 MiB through the band where building
the tests and the first fills run out, 1 MiB around it, 4 MiB above it,
where the exact frames, the remaining fills and the JSON and PNG writing
run out.
Prints a table of limits and outcomes.

usage: address_limit_sweep.py LAUNCHER REPORT [--window PROGRAM --tool X_WINDOW_TOOL]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "window"))
import window_test  # noqa: E402  (Xvfb helpers)

MIB = 1024  # limits are in KiB
LOADER = "error while loading shared libraries"
# The report's configurations: one per phase its limits land in. Without
# the accuracy pass the fills start right after the tests are built; with it
# the exact frames come first. FreeType rides along. Cairo and Qt do not
# survive a malloc refused inside their fills (Cairo's scan converter
# longjmps into a returned frame, QtGui dereferences the null), so their kits
# ask before each fill whether its memory is left; their run shows that no
# limit gets past that question into a crash.
REPORT_RUNS = [
    ("agg, files", ["--no-accuracy", "--json", "{d}/r.json", "--png", "{d}/png",
                    "--chart", "{d}/chart.png"],
     [(0, 5 * MIB, MIB), (5 * MIB, 7 * MIB, MIB // 8),
      (7 * MIB, 16 * MIB, 2 * MIB), (16 * MIB, 64 * MIB, 16 * MIB)]),
    ("agg, accuracy", ["--json", "{d}/r.json"],
     [(0, 60 * MIB, 4 * MIB)]),
    ("agg+freetype", ["--no-accuracy", "--fillers", "agg,freetype",
                      "--json", "{d}/r.json", "--chart", "{d}/chart.png"],
     [(0, 64 * MIB, 4 * MIB)]),
    ("cairo+qt", ["--no-accuracy", "--fillers", "cairo,qt", "--json", "{d}/r.json"],
     [(0, 24 * MIB, MIB), (24 * MIB, 64 * MIB, 4 * MIB)]),
]
HIGH = 1024 * MIB  # far above what any run needs: must exit 0
WINDOW_STEPS = [k * MIB // 2 for k in range(7)] + [4 * MIB, 6 * MIB, 8 * MIB,
                                                   16 * MIB, HIGH]


def run(launcher, kib, argv, cwd):
    r = subprocess.run([launcher, str(kib)] + argv, cwd=cwd,
                       capture_output=True, text=True, timeout=300)
    return r.returncode, r.stdout, r.stderr


def loaded(code, err):
    """The loader succeeded (the program may still have failed later)."""
    return not (code == 127 and LOADER in err)


def answered(code, err):
    """The program reached its main and answered: --help exited 0. Below
    that the loader fails, or a library's load-time constructor aborts
    (GLib's thread set-up does when its first malloc fails), before any of
    the program's own code runs."""
    return code == 0


def floor_of(launcher, argv, cwd, started=loaded):
    """Lowest limit [KiB, 256 KiB resolution] at which the program starts."""
    low, high = MIB, 512 * MIB
    code, _, err = run(launcher, high, argv, cwd)
    if not started(code, err):
        raise window_test.Failure("%s does not start at %d KiB" % (argv[0], high))
    while high - low > 256:
        mid = (low + high) // 2
        code, _, err = run(launcher, mid, argv, cwd)
        if started(code, err):
            high = mid
        else:
            low = mid
    return high


def whole_png(path):
    with open(path, "rb") as f:
        data = f.read()
    return data.startswith(b"\x89PNG") and data.endswith(b"IEND\xaeB`\x82")


def report_outcome(launcher, report, kib, options, reference):
    """'exit 0', 'out of memory' or 'libraries'; raises on anything else."""
    with tempfile.TemporaryDirectory() as d:
        argv = [report, "--quiet", "--iterations", "1"] + \
            [o.format(d=d) for o in options]
        code, _, err = run(launcher, kib, argv, d)
        files = sorted(os.path.relpath(os.path.join(r, f), d)
                       for r, _, fs in os.walk(d) for f in fs)
        what = "%d KiB %s: exit %d, stderr %r, files %s" % (
            kib, " ".join(argv[1:]), code, err.strip(), files)
        window_test.check(code >= 0, "signal: " + what)
        if code == 127 and LOADER in err:
            return "libraries"
        if code == 0:
            window_test.check(reference is None or files == reference,
                              "missing output: " + what)
            return "exit 0", files
        window_test.check(code == 1 and "out of memory" in err, what)
        for f in files:
            window_test.check(f.startswith("png/") and f.endswith(".png")
                              and whole_png(os.path.join(d, f)),
                              "partial file %s: %s" % (f, what))
        m = re.search(r"out of memory( during fill|: too little left)?", err)
        return m.group(0).replace(": too little left", " before a fill")


def window_outcome(args, x, kib):
    argv = [args.launcher, str(kib), args.window]
    with window_test.program(argv[0], x.env, argv[1:]) as app:
        deadline = time.monotonic() + window_test.STEP_TIMEOUT
        info = None
        while time.monotonic() < deadline and app.proc.poll() is None:
            info = window_test.window_info(x.env)
            if info:
                break
            time.sleep(0.05)
        if not info:
            code, _, err = app.wait()
            what = "window at %d KiB: exit %d, stderr %r" % (kib, code, err)
            window_test.check(code >= 0, "signal: " + what)
            if code == 127 and LOADER in err:
                return "libraries"
            window_test.check(code == 1, what)
            return "no window, exit 1"
        time.sleep(0.5)
        window_test.tool(args, x.env, "close", info[0])
        code, _, err = app.wait()
        what = "window at %d KiB: exit %d after close, stderr %r" % (kib, code, err)
        window_test.check(code == 0, what)
        return "window, exit 0 on close"


def sweep_report(args, rows):
    with tempfile.TemporaryDirectory() as d:
        base = floor_of(args.launcher, [args.report, "--help"], d, answered)
    print("report starts from %d KiB" % base)
    built = subprocess.run([args.report, "--list-fillers"], capture_output=True,
                           text=True, check=True).stdout.split()
    for label, options, ranges in REPORT_RUNS:
        if "--fillers" in options and not all(
                f in built for f in options[options.index("--fillers") + 1].split(",")):
            print("report %s: not built with those fillers, left out" % label)
            continue
        _, reference = report_outcome(args.launcher, args.report, base + HIGH,
                                      options, None)
        limits = [base + k for lo, hi, step in ranges for k in range(lo, hi, step)]
        limits.append(base + HIGH)
        for kib in limits:
            outcome = report_outcome(args.launcher, args.report, kib, options, reference)
            outcome = outcome[0] if isinstance(outcome, tuple) else outcome
            window_test.check(outcome != "libraries" or kib < base + 2 * MIB,
                              "libraries fail to load at %d KiB" % kib)
            rows.append(("report " + label, kib, outcome))
        window_test.check(rows[-1][2] == "exit 0",
                          "report %s fails at %d KiB" % (label, base + HIGH))


def sweep_window(args, rows):
    with window_test.xvfb() as x:
        with tempfile.TemporaryDirectory() as d:
            # The window links the peer fillers' libraries too (for
            # --filler), whose load-time constructors abort like the
            # report's: its floor is where it answers --help.
            base = floor_of(args.launcher, [args.window, "--help"], d, answered)
        print("window libraries load from %d KiB" % base)
        for step in WINDOW_STEPS:
            rows.append(("window", base + step, window_outcome(args, x, base + step)))
        window_test.check(rows[-1][2] == "window, exit 0 on close",
                          "no window at %d KiB" % (base + HIGH))


def print_table(rows):
    """Runs of equal outcome are folded into one line: first..last limit."""
    print("%-22s %-21s %s" % ("program", "limit [KiB]", "outcome"))
    i = 0
    while i < len(rows):
        j = i
        while j + 1 < len(rows) and rows[j + 1][0] == rows[i][0] and \
                rows[j + 1][2] == rows[i][2]:
            j += 1
        span = "%d" % rows[i][1] if i == j else "%d..%d" % (rows[i][1], rows[j][1])
        print("%-22s %-21s %s (%d runs)" % (rows[i][0], span, rows[i][2], j - i + 1))
        i = j + 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("launcher")
    parser.add_argument("report")
    parser.add_argument("--window")
    parser.add_argument("--tool")
    args = parser.parse_args()
    for name in ("launcher", "report", "window", "tool"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    rows = []
    try:
        sweep_report(args, rows)
        if args.window:
            sweep_window(args, rows)
    except window_test.Failure as e:
        print_table(rows)
        print("FAIL %s" % e)
        return 1
    print_table(rows)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
