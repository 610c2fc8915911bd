#!/usr/bin/env python3
"""Runs the window program on a private Xvfb server and checks what a
person and a window manager see: title, size, pixels, frames, results,
close.

usage: window_test.py --app APP --probe PROBE --tool TOOL --expect EXPECT
                      [--out-dir DIR] CASE
Each case starts its own server on a free display and always stops it.
What the window must show is computed by EXPECT (window_expect), which
replays the run without a window; screenshots reach it as PPM files.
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
import tempfile
import time
import zlib

TITLE = "AGG Performance Test"
STEP_TIMEOUT = 15.0  # seconds for any one thing to happen
SUITE_TIMEOUT = 540.0  # seconds for the whole suite to finish
IMAGE_SIZE = (640, 480)
TEST_COUNT = 6
RUNS_PER_TEST = 201
BASELINES = [15 + 16 * s for s in range(TEST_COUNT)]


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

    def __init__(self, path, env, arguments=()):
        self.proc = subprocess.Popen([path] + [str(a) for a in arguments],
                                     env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        self.early_output = b""

    def __enter__(self):
        return self

    def read_line(self, pattern, timeout):
        """Waits for a line of stdout matching pattern; its match."""
        deadline = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while True:
            for line in self.early_output.decode().splitlines(keepends=True):
                m = re.match(pattern, line)
                if m and line.endswith("\n"):
                    return m
            left = deadline - time.monotonic()
            check(left > 0, "no line %r within %.0f s" % (pattern, timeout))
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 4096)
                check(chunk, "program ended before printing %r" % pattern)
                self.early_output += chunk

    def pause(self):
        self.proc.send_signal(signal.SIGSTOP)

    def resume(self):
        self.proc.send_signal(signal.SIGCONT)

    def wait(self, timeout=STEP_TIMEOUT):
        try:
            out, err = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("program still running %.0f s after close" % timeout)
        return (self.proc.returncode, (self.early_output + out).decode(),
                err.decode())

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
    return r.stdout


def freeze_at_first_frame(args, env, app):
    """Stops the program as soon as its window shows a frame; the window."""
    out = tool(args, env, "freeze", app.proc.pid, TITLE)
    return int(out.strip(), 16)


class screenshot:
    """A window's client area as 8-bit RGB triples, row 0 on top."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def rows(self):
        for y in range(self.height):
            i = 3 * self.width * y
            row = self.rgb[i:i + 3 * self.width]
            yield y, zip(row[0::3], row[1::3], row[2::3])

    def red_rows(self):
        """Rows holding overlay text: red ink, over a grey or white image."""
        return sorted(y for y, row in self.rows()
                      if any(r >= g + 64 and g == b for r, g, b in row))

    def dark_pixels(self):
        """Grey or black pixels: what the black polygons leave."""
        return sum(1 for _, row in self.rows()
                   for r, g, b in row if r == g == b < 255)

    def first_non_white(self, x0, y0, x1, y1):
        for y in range(y0, y1):
            for x in range(x0, x1):
                if self.pixel(x, y) != (255, 255, 255):
                    return (x, y, self.pixel(x, y))
        return None

    def ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + bytes(self.rgb)

    def png(self):
        def chunk(kind, data):
            body = kind + data
            return (struct.pack(">I", len(data)) + body +
                    struct.pack(">I", zlib.crc32(body) & 0xffffffff))
        stride = 3 * self.width
        raw = b"".join(b"\0" + bytes(self.rgb[y * stride:(y + 1) * stride])
                       for y in range(self.height))
        return (b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", self.width,
                                           self.height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_window(env, window):
    """The window's pixels via xwd."""
    data = subprocess.run(["xwd", "-id", hex(window), "-silent"], env=env,
                          capture_output=True, timeout=STEP_TIMEOUT,
                          check=True).stdout
    (header_size, _version, _format, _depth, width, height, _xoffset,
     byte_order, _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line,
     _class, red_mask, green_mask, blue_mask, _bits_rgb, _entries,
     ncolors) = struct.unpack(">20I", data[:80])
    check(bits_per_pixel == 32, "xwd: %d bits per pixel" % bits_per_pixel)
    base = header_size + 12 * ncolors

    def byte_index(mask):
        shift = (mask & -mask).bit_length() - 1
        check(mask >> shift == 0xff and shift % 8 == 0,
              "xwd: channel mask %#x" % mask)
        return shift // 8 if byte_order == 0 else 3 - shift // 8

    channels = [byte_index(m) for m in (red_mask, green_mask, blue_mask)]
    rgb = bytearray(3 * width * height)
    for y in range(height):
        row = data[base + y * bytes_per_line:base + y * bytes_per_line + 4 * width]
        out = 3 * width * y
        for c, index in enumerate(channels):
            rgb[out + c:out + 3 * width:3] = row[index::4]
    return screenshot(width, height, rgb)


def expect(args, shot, *rest):
    """Runs window_expect on the screenshot; (exit code, its report)."""
    with tempfile.NamedTemporaryFile(suffix=".ppm") as f:
        f.write(shot.ppm())
        f.flush()
        r = subprocess.run([args.expect, rest[0], f.name] +
                           [str(x) for x in rest[1:]],
                           capture_output=True, text=True, timeout=120)
    check(r.returncode in (0, 1), "window_expect failed: %s" % r.stderr)
    return r.returncode, r.stdout.strip()


def frame_of_run(args, shot, verbose=False):
    """The frame of the run that the screenshot shows, as (step, lines,
    finished); Failure with window_expect's report when none does."""
    code, report = expect(args, shot, "frame")
    check(code == 0, "%dx%d window: %s" % (shot.width, shot.height, report))
    m = re.search(r"^step (\d+) lines (\d+) finished ([01])$", report, re.M)
    check(m, "window_expect said %r" % report)
    if verbose:
        print(report)
    return int(m.group(1)), int(m.group(2)), m.group(3) == "1"


def shown_frame(args, env, app, window, size):
    """Lets the program run until its window shows a frame of the run at
    the given size, then stops it there; the screenshot and the frame."""
    # A screenshot taken while a frame was still on its way (the image is
    # sent in several requests, the text after it) matches no frame, and
    # window_expect replays the whole run before it says so: seconds, and
    # many more under the sanitizers. So a few whole-frame comparisons are
    # always made, however long each took, before the deadline counts.
    deadline = time.monotonic() + STEP_TIMEOUT
    compared = 0
    while True:
        app.resume()
        time.sleep(0.02)
        app.pause()
        shot = read_window(env, window)
        try:
            check((shot.width, shot.height) == size,
                  "xwd image %dx%d" % (shot.width, shot.height))
            compared += 1
            return shot, frame_of_run(args, shot)
        except Failure:
            # The first frames after a resize are still on their way.
            if time.monotonic() > deadline and compared >= 5:
                raise


def close_and_expect_exit_0(args, env, app, window):
    tool(args, env, "close", window)
    code, out, err = app.wait()
    check(code == 0, "exit code %s after close; stderr: %s" % (code, err))
    return out


def save_png(args, shot, name):
    """Keeps a screenshot in the output folder, for a person to look at."""
    if args.out_dir:
        with open(os.path.join(args.out_dir, name), "wb") as f:
            f.write(shot.png())


def check_lines_at(rows, baselines, what):
    """Red ink just above each baseline, and none below the last line."""
    for b in baselines:
        check(any(b - 8 <= y <= b for y in rows),
              "%s: no red text just above baseline %d (red rows %s)"
              % (what, b, rows))
    limit = baselines[-1] + 5
    check(all(y <= limit for y in rows),
          "%s: red below row %d: rows %s" % (what, limit,
                                             [y for y in rows if y > limit]))


def case_start(args):
    """Title and size; the first frames show polygon 1 in black and one
    line of results; closing exits 0 without output. The screenshot is
    kept as start_window.png in the output folder."""
    with xvfb() as x, program(args.app, x.env) as app:
        window = freeze_at_first_frame(args, x.env, app)
        info = window_info(x.env)
        check(info and info[0] == window, "window %s, xwininfo %s"
              % (hex(window), info))
        check(info[1:] == IMAGE_SIZE, "client area %dx%d" % info[1:])
        # The program is stopped as soon as its first frame is on its way,
        # which may be halfway through the image: Xlib sends a large image
        # in several requests. A screenshot that shows no whole frame is
        # taken again after the program ran a moment longer (still within
        # its first test: 201 frames).
        for attempt in range(5):
            shot = read_window(x.env, window)
            try:
                step, lines, _ = frame_of_run(args, shot, verbose=True)
                break
            except Failure:
                if attempt == 4:
                    save_png(args, shot, "start_window.png")
                    raise
                app.resume()
                time.sleep(0.01)
                app.pause()
        app.resume()
        save_png(args, shot, "start_window.png")
        check(lines == 1, "frame %d shows %d lines, not 1" % (step, lines))
        check(shot.dark_pixels() > 1000, "only %d dark pixels"
              % shot.dark_pixels())
        check_lines_at(shot.red_rows(), BASELINES[:1], "first frame")
        out = close_and_expect_exit_0(args, x.env, app, window)
        check(out == "", "stdout: %r" % out)


def case_resize(args):
    """A larger window shows the image top-left and white beyond it; a
    smaller one shows the image's top-left part while the run goes on."""
    with xvfb() as x, program(args.app, x.env) as app:
        window = freeze_at_first_frame(args, x.env, app)
        tool(args, x.env, "resize", window, 800, 600)
        shot, (step, _, finished) = shown_frame(args, x.env, app, window,
                                                (800, 600))
        print("800x600: frame %d" % step)
        check(not finished, "the run had finished before the first frame "
              "at 800x600 was seen")
        check(shot.dark_pixels() > 0, "no polygon pixels at 800x600")
        for area in ((640, 0, 800, 600), (0, 480, 640, 600)):
            stray = shot.first_non_white(*area)
            check(stray is None, "800x600: pixel %s beyond the image" % (stray,))

        tool(args, x.env, "resize", window, 320, 240)
        _, (first, _, finished) = shown_frame(args, x.env, app, window,
                                              (320, 240))
        check(not finished, "the run had finished before the first frame "
              "at 320x240 was seen")
        app.resume()
        time.sleep(0.3)
        app.pause()
        _, (later, _, _) = shown_frame(args, x.env, app, window, (320, 240))
        print("320x240: frames %d then %d" % (first, later))
        check(later > first, "at 320x240 the run stood still at frame %d"
              % first)
        app.resume()
        close_and_expect_exit_0(args, x.env, app, window)


def case_finished(args):
    """After the last test: a white image under six complete lines whose
    averages are the suite's results; the figures are printed and the
    screenshot is kept as finished_window.png in the output folder."""
    with xvfb() as x, program(args.probe, x.env) as app:
        window, _, _ = wait_for_window(x.env, app)
        done = app.read_line(r"finished frame (\d+) seconds ([0-9.]+)$",
                             SUITE_TIMEOUT)
        # Frames keep coming; every one after this shows the same results.
        time.sleep(0.2)
        shot = read_window(x.env, window)
        out = close_and_expect_exit_0(args, x.env, app, window)
    slots = [tuple(int(v) for v in m.groups()[:3]) + (m.group(4),)
             for m in re.finditer(r"^slot (\d+) elapsed_us (-?\d+) run_count "
                                  r"(-?\d+) average_ms (\S+)$", out, re.M)]
    check([s[0] for s in slots] == list(range(TEST_COUNT)),
          "probe results %r" % out)
    check(all(s[2] == RUNS_PER_TEST for s in slots),
          "run counts %s" % [s[2] for s in slots])
    # One run per frame, and the frame after the last run finds the suite
    # finished.
    check(int(done.group(1)) == TEST_COUNT * RUNS_PER_TEST + 1,
          "finished at frame %s" % done.group(1))
    save_png(args, shot, "finished_window.png")
    check((shot.width, shot.height) == IMAGE_SIZE,
          "xwd image %dx%d" % (shot.width, shot.height))
    check(shot.dark_pixels() == 0, "%d dark pixels in the finished window"
          % shot.dark_pixels())
    check_lines_at(shot.red_rows(), BASELINES, "finished window")
    results = [v for s in slots for v in s[1:3]]
    code, report = expect(args, shot, "finished", *results)
    check(code == 0, report)
    print("finished after %s frames, %s s from start" % done.groups())
    for s, _, _, average in slots:
        print("slot %d average %s ms" % (s, average))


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
    m = re.search(r"^frames (\d+) shows (\d+) unshown (\d+) blocking_waits "
                  r"(\d+) seconds ([0-9.]+)$", out, re.M)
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


STRESS_SIZES = [(1, 1), (33, 17), (4000, 3000), (2, 3000), (3000, 2),
                (1, 1), (640, 480)]


def case_resize_stress(args):
    """Resized again and again while the suite runs, down to 1 x 1 and up
    to 4000 x 3000, the program keeps running the benchmark at every size
    and exits 0 on close."""
    with xvfb() as x, program(args.probe, x.env) as app:
        window, _, _ = wait_for_window(x.env, app)
        seen = 0  # lines of output already matched
        pattern = r"resize (\d+) (\d+) frames (\d+) runs (\d+)$"

        def next_resize(size):
            nonlocal seen
            deadline = time.monotonic() + STEP_TIMEOUT
            while True:
                lines = app.early_output.decode().splitlines(keepends=True)
                for i in range(seen, len(lines)):
                    m = re.match(pattern, lines[i])
                    if m and lines[i].endswith("\n") and \
                            (int(m.group(1)), int(m.group(2))) == size:
                        seen = i + 1
                        return int(m.group(3)), int(m.group(4))
                left = deadline - time.monotonic()
                check(left > 0, "no resize to %dx%d seen" % size)
                check(app.proc.poll() is None, "program ended (code %s)"
                      % app.proc.returncode)
                ready, _, _ = select.select([app.proc.stdout], [], [], left)
                if ready:
                    app.early_output += os.read(app.proc.stdout.fileno(), 4096)

        frames, _ = next_resize(IMAGE_SIZE)
        for size in STRESS_SIZES:
            time.sleep(0.2)
            tool(args, x.env, "resize", window, *size)
            now_frames, runs = next_resize(size)
            print("%dx%d after frame %d, run %d" % (size + (now_frames, runs)))
            check(now_frames > frames, "no frame at the size before %dx%d"
                  % size)
            # One timed run per frame until the suite has finished.
            check(runs == min(now_frames, TEST_COUNT * RUNS_PER_TEST),
                  "%d runs in %d frames" % (runs, now_frames))
            frames = now_frames
        time.sleep(0.2)
        out = close_and_expect_exit_0(args, x.env, app, window)
    m = re.search(r"^frames (\d+) shows (\d+)", out, re.M)
    check(m and int(m.group(1)) > frames, "no frame after the last resize: %r"
          % out)
    last_runs = sum(int(v) for v in re.findall(r"^slot \d+ elapsed_us -?\d+ "
                                               r"run_count (\d+)", out, re.M))
    check(last_runs == min(int(m.group(1)), TEST_COUNT * RUNS_PER_TEST),
          "%d runs in %s frames" % (last_runs, m.group(1)))
    print("closed after %s frames, %d runs" % (m.group(1), last_runs))


# Start-up allocations to refuse: the render target, the AGG filler, the
# filler name, the test array, the suite, and the last array of the suite's
# setup (after which the suite already owns the filler list).
REFUSED_ALLOCATIONS = [1, 3, 5, 6, 50, 53]


def case_no_suite(args):
    """Started without the memory for its suite, the window shows a white
    image and no results, frame after frame, and closes with exit 0."""
    for k in REFUSED_ALLOCATIONS:
        with xvfb() as x, program(args.probe, x.env, [k]) as app:
            window, _, _ = wait_for_window(x.env, app, IMAGE_SIZE)
            time.sleep(0.3)
            app.pause()
            shot = read_window(x.env, window)
            app.resume()
            out = close_and_expect_exit_0(args, x.env, app, window)
        stray = shot.first_non_white(0, 0, shot.width, shot.height)
        check(stray is None, "allocation %d refused: pixel %s" % (k, stray,))
        m = re.search(r"^frames (\d+) shows (\d+) unshown (\d+)", out, re.M)
        check(m and int(m.group(1)) >= 2 and m.group(3) == "0",
              "allocation %d refused: %r" % (k, out))
        check("slot" not in out, "allocation %d refused, yet results: %r"
              % (k, out))
        print("allocation %d refused: %s frames" % (k, m.group(1)))


def case_svg(args):
    """--svg with --filler accum: the drawing's colours where its areas are
    (the overlay's lines over white at the top left), and closing exits 0."""
    # Sample points and the colour each must show, whatever frame of the
    # 201 the screenshot caught: the drawing moves by at most ~25 pixels
    # near them over a slot.
    samples = [((150, 400), (255, 0, 0)), ((480, 400), (0, 0, 255)),
               ((485, 125), (0, 128, 0)), ((600, 30), (255, 255, 255))]
    with xvfb() as x, program(args.app, x.env,
                              ["--svg", args.svg, "--filler", "accum"]) as app:
        window = freeze_at_first_frame(args, x.env, app)
        # A frame may be caught halfway on its way (Xlib sends a large image
        # in several requests): look again after a moment, a few times.
        for attempt in range(10):
            shot = read_window(x.env, window)
            wrong = [(p, shot.pixel(*p), want) for p, want in samples
                     if any(abs(a - b) > 2 for a, b in zip(shot.pixel(*p), want))]
            if not wrong:
                break
            app.resume()
            time.sleep(0.05)
            app.pause()
        app.resume()
        save_png(args, shot, "svg_window.png")
        check((shot.width, shot.height) == IMAGE_SIZE,
              "client area %dx%d" % (shot.width, shot.height))
        check(not wrong, "pixels (where, seen, wanted): %s" % wrong)
        check(shot.red_rows(), "no overlay line")
        close_and_expect_exit_0(args, x.env, app, window)


def case_bad_options(args):
    """Every bad command line exits 2 with a message naming what is wrong,
    before any window: run with no display at all, an attempt to open one
    would exit 1 instead."""
    with tempfile.TemporaryDirectory() as d:
        malformed = os.path.join(d, "broken.svg")
        with open(malformed, "w") as f:
            f.write("<svg xmlns='http://www.w3.org/2000/svg'><rect")
        cases = [
            (["--bogus"], "unknown option '--bogus'"),
            (["stray"], "unexpected argument 'stray'"),
            (["--filler", "nope"], "unknown filler 'nope'"),
            (["--filler"], "--filler needs"),
            (["--svg"], "--svg needs"),
            (["--svg", os.path.join(d, "missing.svg")], "missing.svg"),
            (["--svg", malformed, "--filler", "accum"], "broken.svg"),
        ]
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        for argv, message in cases:
            r = subprocess.run([args.app] + argv, env=env, capture_output=True,
                               text=True, timeout=STEP_TIMEOUT)
            check(r.returncode == 2, "%s: exit %d, stderr %r"
                  % (argv, r.returncode, r.stderr))
            check(message in r.stderr, "%s: stderr %r lacks %r"
                  % (argv, r.stderr, message))
    r = subprocess.run([args.app, "--help"], capture_output=True, text=True,
                       timeout=STEP_TIMEOUT, env=env)
    check(r.returncode == 0 and "--svg FILE" in r.stdout and "accum" in r.stdout,
          "--help: exit %d, %r" % (r.returncode, r.stdout))


def case_fps(args):
    """Not a test: frames per second, for the record."""
    frames, shows, _, _, seconds = run_probe(args, args.seconds)
    print("%d frames in %.3f s: %.1f frames per second"
          % (frames, seconds, frames / seconds))


CASES = {
    "start": case_start,
    "resize": case_resize,
    "finished": case_finished,
    "no_display": case_no_display,
    "frame_loop": case_frame_loop,
    "resize_stress": case_resize_stress,
    "no_suite": case_no_suite,
    "fps": case_fps,
    "svg": case_svg,
    "bad_options": case_bad_options,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--probe")
    parser.add_argument("--tool")
    parser.add_argument("--expect")
    parser.add_argument("--out-dir")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--svg", help="the drawing of the svg case")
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
