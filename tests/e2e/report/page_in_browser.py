#!/usr/bin/env python3
"""Opens the report's page from disk in headless Chromium with the network
off and checks what a reader would see: every image decoded, no request
leaving the file, no console error, and a screenshot that shows the tables
and the images.

usage: page_in_browser.py PAGE.html SCREENSHOT.png

Chromium is driven over the DevTools protocol on a pipe (file descriptors 3
and 4, messages ended by a NUL byte), so no port is opened. Network off: the
browser runs in a network namespace of its own when unshare can make one,
and always with a proxy that refuses and host names that do not resolve.
Exit status 0 when every check holds; otherwise each failed check is printed
and the status is 1.
"""
import base64
import fcntl
import json
import os
import shutil
import struct
import subprocess
import sys
import time
import zlib

# The page's width in CSS pixels: wide enough for three enlarged places per
# row, as a desktop browser shows it.
VIEW_WIDTH = 1300
# Seconds any one answer of the browser may take: a shared, busy machine.
ANSWER_TIMEOUT = 120


class Browser:
    def __init__(self):
        exe = shutil.which("chromium")
        if not exe:
            sys.exit("page_in_browser: chromium not found; "
                     "scripts/install-deps.sh installs it")
        self.profile = profile_dir()
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        args = [exe, "--headless", "--no-sandbox", "--disable-gpu",
                "--remote-debugging-pipe", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-extensions", "--hide-scrollbars",
                "--proxy-server=http://127.0.0.1:9", "--proxy-bypass-list=<-loopback>",
                "--host-resolver-rules=MAP * ~NOTFOUND", "--user-data-dir=" + self.profile,
                "about:blank"]
        if subprocess.run(["unshare", "-rn", "true"], stderr=subprocess.DEVNULL).returncode == 0:
            args = ["unshare", "-rn"] + args

        # The child's ends go above 4 first, so that making 3 and 4 can
        # neither overwrite one of them nor leave one close-on-exec.
        child_r = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD_CLOEXEC, 10)
        child_w = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD_CLOEXEC, 10)
        os.close(to_browser_r)
        os.close(from_browser_w)

        def plumb():
            os.dup2(child_r, 3)
            os.dup2(child_w, 4)

        # close_fds would close 3 and 4 again after plumb has made them.
        self.process = subprocess.Popen(args, close_fds=False, preexec_fn=plumb, stdout=subprocess.DEVNULL,
                                        stderr=open(shot_log(), "wb"))
        os.close(child_r)
        os.close(child_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            if time.time() > deadline:
                raise TimeoutError("the browser did not answer")
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise EOFError("the browser closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.time() + ANSWER_TIMEOUT
        while True:
            reply = self._read_message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]
            self.events.append(reply)

    def wait_for(self, method):
        deadline = time.time() + ANSWER_TIMEOUT
        for event in self.events:
            if event.get("method") == method:
                return event
        while True:
            event = self._read_message(deadline)
            self.events.append(event)
            if event.get("method") == method:
                return event

    def close(self):
        try:
            self.send("Browser.close")
        except (EOFError, OSError, RuntimeError, TimeoutError):
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def shot_log():
    """Chromium's own messages, beside the screenshot, for when it fails."""
    return os.path.splitext(sys.argv[2])[0] + "-chromium.log"


def profile_dir():
    path = os.path.join(os.path.dirname(os.path.abspath(sys.argv[2])), "chromium-profile")
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def decode_png(data):
    """8-bit RGB or RGBA PNG to (width, height, rows of RGB bytes)."""
    pos, idat = 8, b""
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        pos += 12 + size
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
    assert depth == 8 and color in (2, 6), "unexpected PNG format"
    bpp = 3 if color == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, cur = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for x in range(bpp, stride):
                cur[x] = (cur[x] + cur[x - bpp]) & 255
        elif kind == 2:
            for x in range(stride):
                cur[x] = (cur[x] + prev[x]) & 255
        elif kind == 3:
            for x in range(stride):
                left = cur[x - bpp] if x >= bpp else 0
                cur[x] = (cur[x] + (left + prev[x]) // 2) & 255
        elif kind == 4:
            for x in range(stride):
                a = cur[x - bpp] if x >= bpp else 0
                b = prev[x]
                c = prev[x - bpp] if x >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[x] = (cur[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(cur if bpp == 3 else bytes(v for i, v in enumerate(cur) if i % 4 != 3))
        prev = cur
    return width, height, rows


# What the page holds, measured in the browser: where the tables and images
# are, whether each image decoded, and every reference that could leave it.
DOM_QUERY = r"""
(() => {
  const box = e => { const r = e.getBoundingClientRect();
    return [r.left + scrollX, r.top + scrollY, r.width, r.height]; };
  const refs = [];
  for (const e of document.querySelectorAll('[src], [href], [srcset], [poster], [data]'))
    for (const a of ['src', 'href', 'srcset', 'poster', 'data'])
      if (e.hasAttribute(a)) refs.push(a + '=' + e.getAttribute(a).slice(0, 60));
  for (const e of document.querySelectorAll('link, script, iframe, object, embed'))
    refs.push('element ' + e.tagName);
  const css = [...document.styleSheets].flatMap(s => [...s.cssRules].map(r => r.cssText))
    .filter(t => /url\(|@import|@font-face/.test(t));
  return JSON.stringify({
    tables: [...document.querySelectorAll('table')].map(t =>
      ({id: t.closest('section') ? t.closest('section').id : '', rows: t.rows.length, box: box(t)})),
    images: [...document.querySelectorAll('img')].map(i =>
      ({alt: i.alt, complete: i.complete, natural: [i.naturalWidth, i.naturalHeight],
        box: box(i)})),
    svg: [...document.querySelectorAll('svg circle')].length,
    refs: refs, css: css,
    height: document.documentElement.scrollHeight
  });
})()
"""


def dark(r, g, b):
    return r + g + b < 3 * 100


def not_white(r, g, b):
    return r + g + b < 3 * 250


def checked_regions(dom):
    """The parts of the page the screenshot must show, each with what its
    pixels must hold: the top of the page, the tables' text, the first
    filler's bars in each chart, a drawing in a frame, red in an enlarged
    error image."""
    regions = [{"what": "the top of the page", "box": [0, 0, VIEW_WIDTH, 900],
                "wanted": not_white, "least": VIEW_WIDTH * 900 // 100}]
    for t in dom["tables"]:
        if t["id"] in ("comparison", "accuracy"):
            regions.append({"what": f"the {t['id']} table's text", "box": t["box"],
                            "wanted": dark, "least": 500})
    for i in dom["images"]:
        if "per test and filler" in i["alt"]:
            # bar_chart_color(0)
            regions.append({"what": "bars of the first filler in " + i["alt"], "box": i["box"],
                            "wanted": lambda r, g, b: (r, g, b) == (38, 98, 170), "least": 100})
    frames = [i for i in dom["images"] if i["natural"] == [640, 480]]
    if frames:
        regions.append({"what": "a drawing in the first frame", "box": frames[0]["box"],
                        "wanted": dark, "least": 50})
    errors = [i for i in dom["images"] if i["alt"] == "error place"]
    if errors:
        regions.append({"what": "red in the first enlarged error image", "box": errors[0]["box"],
                        "wanted": lambda r, g, b: r > 200 and g < 150 and b < 150,
                        "least": 64})
    return regions


def main():
    page, shot_path = os.path.abspath(sys.argv[1]), sys.argv[2]
    failures = []
    browser = Browser()
    try:
        target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = browser.send("Target.attachToTarget",
                               {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            browser.send(domain + ".enable", session=session)
        browser.send("Emulation.setDeviceMetricsOverride",
                     {"width": VIEW_WIDTH, "height": 900, "deviceScaleFactor": 1,
                      "mobile": False}, session=session)
        browser.send("Page.navigate", {"url": "file://" + page}, session=session)
        browser.wait_for("Page.loadEventFired")
        dom = json.loads(browser.send("Runtime.evaluate",
                                      {"expression": DOM_QUERY, "returnByValue": True},
                                      session=session)["result"]["value"])
        height = dom["height"]
        browser.send("Emulation.setDeviceMetricsOverride",
                     {"width": VIEW_WIDTH, "height": height, "deviceScaleFactor": 1,
                      "mobile": False}, session=session)
        shot = browser.send("Page.captureScreenshot", {"format": "png"}, session=session)
        with open(shot_path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        # The checks read small parts of the page as shown, each its own
        # screenshot: decoding the whole page in Python would take long.
        regions = checked_regions(dom)
        for region in regions:
            left, top, w, h = region["box"]
            clip = {"x": left, "y": top, "width": max(w, 1), "height": max(h, 1), "scale": 1}
            data = browser.send("Page.captureScreenshot", {"format": "png", "clip": clip},
                                session=session)["data"]
            region["pixels"] = decode_png(base64.b64decode(data))
        # Anything logged while the screenshot was taken counts too.
        browser.send("Runtime.evaluate", {"expression": "1"}, session=session)
    finally:
        browser.close()

    # No request other than the page itself and its data: URIs.
    for event in browser.events:
        method, params = event.get("method"), event.get("params", {})
        if method == "Network.requestWillBeSent":
            url = params["request"]["url"]
            if url != "file://" + page and not url.startswith("data:"):
                failures.append("request for " + url[:80])
        elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            failures.append("console error: " + json.dumps(params.get("args"))[:200])
        elif method == "Runtime.exceptionThrown":
            failures.append("exception: " + json.dumps(params)[:200])
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            failures.append("console error: " + params["entry"].get("text", "")[:200])
    for ref in dom["refs"]:
        value = ref.split("=", 1)[1] if "=" in ref else ref
        if not (value.startswith("data:") or value.startswith("#")):
            failures.append("reference out of the page: " + ref)
    for rule in dom["css"]:
        failures.append("style loads something: " + rule[:80])

    tables = {t["id"]: t for t in dom["tables"]}
    for section in ("conditions", "comparison", "accuracy"):
        if section not in tables or tables[section]["rows"] < 2:
            failures.append(f"no {section} table with rows")
    if dom["svg"] == 0:
        failures.append("the speed-against-accuracy plot has no points")
    broken = [i["alt"] for i in dom["images"] if not i["complete"] or i["natural"][0] == 0]
    if broken:
        failures.append(f"{len(broken)} images did not decode, e.g. {broken[0]}")
    crops = [i for i in dom["images"] if i["alt"].endswith(" place")]
    if not crops or any(i["natural"] != [128, 128] for i in crops):
        failures.append("no enlarged places of 128 x 128 pixels")

    for region in regions:
        width, height_px, rows = region["pixels"]
        count = sum(1 for row in rows for x in range(0, len(row), 3)
                    if region["wanted"](row[x], row[x + 1], row[x + 2]))
        if count < region["least"]:
            failures.append(f"{region['what']}: {count} pixels of its kind in the screenshot")
    print(f"page_in_browser: {len(dom['images'])} images, {len(dom['tables'])} tables, "
          f"{dom['svg']} plot points, page {height} px high; screenshot {shot_path}")
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
