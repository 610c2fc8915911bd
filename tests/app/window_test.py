#!/usr/bin/env python3
"""Runs the window program on a private Xvfb server and checks what a
person and a window manager see: title, size, pixels, frames, close.

usage: window_test.py --app APP --probe PROBE --tool TOOL CASE
Each case starts its own server on a free display and always stops it.
"""
import argparse
import os
import random
import re
import select
import signal
import struct
import subprocess
import sys
import time

TITLE = "AGG Performance Test"
STEP_TIMEOUT = 15.0  # seconds for any one thing to happen


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class xvfb:
    """A private X server; DISPLAY of the children points at it.

    The display number is drawn at random from a high range, away from the
    low numbers other servers on the machine take first. -noreset: by
    default the server resets whenever its last client disconnects (an
    xwininfo, the xdpyinfo check) and refuses connections meanwhile.
    """

    def __enter__(self):
        for _ in range(20):
            number = random.randrange(1000, 10000)
            if os.path.exists("/tmp/.X%d-lock" % number):
                continue
            if self._start(number):
                return self
        raise Failure("could not start Xvfb")

    def _start(self, number):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen",
             "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        # The server writes its number once it accepts connections.
        reported = b""
        deadline = time.monotonic() + STEP_TIMEOUT
        try:
            while not reported.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(left, 0))
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    self._stop()
                    return False
                reported += chunk
        finally:
            os.close(read_end)
        self.display = ":%d" % number
        self.env = dict(os.environ, DISPLAY=self.display)
        r = subprocess.run(["xdpyinfo"], env=self.env, capture_output=True,
                           timeout=STEP_TIMEOUT)
        if r.returncode != 0:
            self._stop()
            return False
        return True

    def _stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def __exit__(self, *exc):
        self._stop()
        return False


class program:
    """A window program started on a server, killed if still running."""

    def __init__(self, path, env):
        self.proc = subprocess.Popen([path], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)

    def __enter__(self):
        return self

    def wait(self, timeout=STEP_TIMEOUT):
        try:
            out, err = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("program still running %.0f s after close" % timeout)
        return self.proc.returncode, out.decode(), err.decode()

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.communicate()
        return False


def window_info(env, name=TITLE):
    """xwininfo of the named window: (id, width, height), or None."""
    r = subprocess.run(["xwininfo", "-name", name], env=env,
                       capture_output=True, text=True, timeout=STEP_TIMEOUT)
    if r.returncode != 0:
        return None
    m = re.search(r'Window id: (0x[0-9a-f]+) "(.*)"', r.stdout)
    w = re.search(r"Width: (\d+)", r.stdout)
    h = re.search(r"Height: (\d+)", r.stdout)
    check(m and w and h, "unreadable xwininfo output:\n" + r.stdout)
    check(m.group(2) == name, "title %r" % m.group(2))
    return int(m.group(1), 16), int(w.group(1)), int(h.group(1))


def wait_for(what, probe, app):
    deadline = time.monotonic() + STEP_TIMEOUT
    while time.monotonic() < deadline:
        if app.proc.poll() is not None:
            raise Failure("program exited (code %s) while waiting for %s; "
                          "stderr: %s" % (app.proc.returncode, what,
                                          app.proc.stderr.read().decode()))
        result = probe()
        if result:
            return result
        time.sleep(0.05)
    raise Failure("timed out waiting for " + what)


def wait_for_window(env, app, size=None):
    def probe():
        info = window_info(env)
        if info and (size is None or info[1:] == size):
            return info
        return None
    return wait_for("the window" + (" at %dx%d" % size if size else ""),
                    probe, app)


def tool(args, env, *rest):
    r = subprocess.run([args.tool] + [str(x) for x in rest], env=env,
                       capture_output=True, text=True, timeout=STEP_TIMEOUT)
    check(r.returncode == 0, "x_window_tool %s failed: %s" % (rest, r.stderr))


def read_window(env, window):
    """The window's pixels via xwd: (width, height, pixel(x, y) -> rgb)."""
    data = subprocess.run(["xwd", "-id", hex(window), "-silent"], env=env,
                          capture_output=True, timeout=STEP_TIMEOUT,
                          check=True).stdout
    (header_size, _version, _format, _depth, width, height, _xoffset,
     byte_order, _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line,
     _class, red_mask, green_mask, blue_mask, _bits_rgb, _entries,
     ncolors) = struct.unpack(">20I", data[:80])
    check(bits_per_pixel == 32, "xwd: %d bits per pixel" % bits_per_pixel)
    base = header_size + 12 * ncolors
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [(m, shift(m)) for m in (red_mask, green_mask, blue_mask)]

    def pixel(x, y):
        (v,) = struct.unpack_from(order + "I", data, base + y * bytes_per_line + 4 * x)
        return tuple((v & m) >> s for m, s in shifts)

    return width, height, pixel


def expect_white(env, window, width, height):
    w, h, pixel = read_window(env, window)
    check((w, h) == (width, height), "xwd image %dx%d" % (w, h))
    for y in range(h):
        for x in range(w):
            p = pixel(x, y)
            check(p == (255, 255, 255),
                  "pixel (%d, %d) of %dx%d is %s, not white" % (x, y, w, h, p))


def close_and_expect_exit_0(args, env, app, window):
    tool(args, env, "close", window)
    code, out, err = app.wait()
    check(code == 0, "exit code %s after close; stderr: %s" % (code, err))
    return out


def case_window(args):
    """Title, 640 x 480 client area, white once frames have been drawn."""
    with xvfb() as x, program(args.app, x.env) as app:
        window, w, h = wait_for_window(x.env, app)
        check((w, h) == (640, 480), "client area %dx%d" % (w, h))
        time.sleep(0.5)
        expect_white(x.env, window, 640, 480)
        close_and_expect_exit_0(args, x.env, app, window)


def case_resize(args):
    """Areas beyond the image are white; a small window keeps running."""
    with xvfb() as x, program(args.app, x.env) as app:
        window, _, _ = wait_for_window(x.env, app)
        for size in ((800, 600), (320, 240)):
            tool(args, x.env, "resize", window, *size)
            wait_for_window(x.env, app, size)
            time.sleep(0.5)
            check(app.proc.poll() is None, "exited after resize to %s" % (size,))
            expect_white(x.env, window, *size)
        close_and_expect_exit_0(args, x.env, app, window)


def case_close(args):
    """WM_DELETE_WINDOW ends the program with code 0 and no output."""
    with xvfb() as x, program(args.app, x.env) as app:
        window, _, _ = wait_for_window(x.env, app)
        time.sleep(0.3)
        out = close_and_expect_exit_0(args, x.env, app, window)
        check(out == "", "stdout: %r" % out)


def unused_display():
    for n in range(900, 1000):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and \
           not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise Failure("no unused display number")


def case_no_display(args):
    """Without a reachable display the program exits 1, not by a signal."""
    unset = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    for label, env in (("DISPLAY unset", unset),
                       ("DISPLAY at nothing", dict(unset, DISPLAY=unused_display()))):
        r = subprocess.run([args.app], env=env, capture_output=True,
                           timeout=STEP_TIMEOUT)
        check(r.returncode == 1, "%s: exit code %d (negative: signal)"
              % (label, r.returncode))


def run_probe(args, seconds, resize_to=None):
    with xvfb() as x, program(args.probe, x.env) as app:
        window, _, _ = wait_for_window(x.env, app)
        time.sleep(seconds)
        if resize_to:
            tool(args, x.env, "resize", window, *resize_to)
            wait_for_window(x.env, app, resize_to)
            time.sleep(seconds)
        out = close_and_expect_exit_0(args, x.env, app, window)
    m = re.match(r"frames (\d+) shows (\d+) unshown (\d+) blocking_waits (\d+) "
                 r"seconds ([0-9.]+)$", out.strip())
    check(m, "probe output %r" % out)
    frames, shows, unshown, waits = (int(m.group(i)) for i in range(1, 5))
    return frames, shows, unshown, waits, float(m.group(5))


def case_frame_loop(args):
    """Frames keep coming, each one shown before the next is drawn, and the
    loop never waits for an event between them; resizes included."""
    frames, shows, unshown, waits, seconds = run_probe(args, 1.0, (800, 600))
    print("frames %d shows %d in %.3f s" % (frames, shows, seconds))
    check(unshown == 0, "%d frames drawn but never shown" % unshown)
    check(waits == 0, "the loop blocked for an event %d times" % waits)
    check(shows >= frames, "%d shows for %d frames" % (shows, frames))
    # A loop that stops after the first frame draws 1 or 2; anything that
    # keeps going draws far more than this in two seconds.
    check(frames >= 20, "only %d frames in %.1f s" % (frames, seconds))


def case_fps(args):
    """Not a test: frames per second of the empty loop, for the record."""
    frames, shows, _, _, seconds = run_probe(args, args.seconds)
    print("%d frames in %.3f s: %.1f frames per second"
          % (frames, seconds, frames / seconds))


CASES = {
    "window": case_window,
    "resize": case_resize,
    "close": case_close,
    "no_display": case_no_display,
    "frame_loop": case_frame_loop,
    "fps": case_fps,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--probe")
    parser.add_argument("--tool")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    try:
        CASES[args.case](args)
    except Failure as e:
        print("FAIL %s: %s" % (args.case, e))
        return 1
    print("ok %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
