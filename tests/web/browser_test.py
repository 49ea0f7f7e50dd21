#!/usr/bin/python3
"""The browser build in headless Chromium with software WebGL, driven over the DevTools protocol.

A desktop-sized page must reach the main menu. A phone (2400x1080 pixels, touch emulation) taps
"TeachMode", holds the touch panel's right button and taps its light attack; the game's trace must
show the player walking right and then attacking. Screenshots of both go to OUT.

usage: browser_test.py BUILD_DIR OUT_DIR
Exit codes: 0 passed, 1 failed, 77 skipped (Chromium cannot start here).
"""
import functools
import gzip
import http.server
import json
import os
import shutil
import signal
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket  # python3-websocket

SKIP = 77
SIZE_LIMIT = 8 * 1024 * 1024
PAGE_FILES = ("shaqi.html", "shaqi.js", "shaqi.wasm", "shaqi.data")
# The touch panel's controls, as "OperatePanel" names them.
RIGHT_BUTTON = os.environ.get("SHAQI_TOUCH_RIGHT", "MoveRightBtn")
LIGHT_BUTTON = os.environ.get("SHAQI_TOUCH_LIGHT", "LightAttackBtn")
LOAD_TIMEOUT = 180  # seconds for the page to reach a state; a slow software renderer needs them


class Failure(Exception):
    pass


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """One headless Chromium and one page of it."""

    def __init__(self, profile):
        exe = chromium()
        if not exe:
            raise OSError("no chromium on PATH")
        args = [exe, "--headless=new", "--no-sandbox", "--no-first-run", "--no-default-browser-check",
                "--disable-gpu-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--ignore-gpu-blocklist", "--autoplay-policy=no-user-gesture-required",
                "--remote-debugging-port=0", "--remote-allow-origins=*", f"--user-data-dir={profile}",
                "--window-size=1280,720", "about:blank"]
        # Its own process group, so that closing ends the renderer and GPU processes too.
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                     start_new_session=True)
        port = None
        deadline = time.monotonic() + 60
        lines = []
        while time.monotonic() < deadline:
            line = self.proc.stderr.readline()
            if not line:
                break
            lines.append(line)
            if "DevTools listening on ws://" in line:
                port = int(line.split("ws://")[1].split("/")[0].rsplit(":", 1)[1])
                break
        if port is None:
            self.kill()
            raise OSError("chromium did not start:\n" + "".join(lines[-20:]))
        threading.Thread(target=self.proc.stderr.read, daemon=True).start()  # keep the pipe drained
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        page = next(t for t in targets if t["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=LOAD_TIMEOUT)
        self.next_id = 0
        self.console = []
        self.send("Runtime.enable")
        self.send("Page.enable")

    def kill(self):
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()

    def close(self):
        try:
            self.ws.close()
        finally:
            self.kill()

    def send(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("method") == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in msg["params"]["args"])
                self.console.append(text)
            elif msg.get("method") == "Runtime.exceptionThrown":
                self.console.append("exception: " + json.dumps(msg["params"]["exceptionDetails"])[:500])
            if msg.get("id") == self.next_id:
                if "error" in msg:
                    raise Failure(f"{method}: {msg['error']}")
                return msg.get("result", {})

    def eval(self, expression):
        r = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise Failure(f"{expression}: {d.get('exception', {}).get('description', d.get('text'))}")
        return r["result"].get("value")

    def wait(self, what, expression, timeout=LOAD_TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.eval(expression)
            if value:
                return value
            time.sleep(0.25)
        tail = "\n".join(self.console[-30:])
        raise Failure(f"timed out waiting for {what}; the page's console ended with:\n{tail}")

    def scene(self):
        return self.eval("typeof Module !== 'undefined' && Module.calledRun ? "
                         "Module.ccall('shaqi_scene', 'string', [], []) : ''")

    def point(self, name):
        text = self.wait(f"the control {name!r}",
                         f"Module.ccall('shaqi_widget_point', 'string', ['string'], [{json.dumps(name)}])")
        x, y = (float(v) for v in text.split())
        return x, y

    def touch(self, kind, points):
        self.send("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in points])

    def frames(self):
        stats = self.eval("Module.ccall('shaqi_frame_stats', 'string', [], [])")
        return int(stats.split()[0]) if stats else 0

    def run_frames(self, what, count):
        """Waits until the game has run `count` more frames, however slowly this machine draws them."""
        goal = self.frames() + count
        self.wait(what, f"parseInt(Module.ccall('shaqi_frame_stats', 'string', [], [])) >= {goal}")

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        import base64

        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, server.server_address[1]


def check_size(build):
    total = 0
    for name in PAGE_FILES:
        with open(os.path.join(build, name), "rb") as f:
            total += len(gzip.compress(f.read(), 9))
    print(f"browser test: the page's files are {total / 1e6:.2f} MB gzipped")
    if total >= SIZE_LIMIT:
        raise Failure(f"the page's files are {total} bytes gzipped, over {SIZE_LIMIT}")


def trace_of(browser):
    browser.eval("Module.ccall('shaqi_quit', null, [], [])")
    browser.wait("the end of the run", "Module.FS.analyzePath('/trace.jsonl').exists")
    text = browser.eval("Module.FS.readFile('/trace.jsonl', {encoding: 'utf8'})")
    return [json.loads(line) for line in text.splitlines() if line.strip()]


def desktop(port, out, profile):
    b = Browser(profile)
    try:
        b.send("Emulation.setDeviceMetricsOverride", width=1280, height=720, deviceScaleFactor=1, mobile=False)
        b.send("Page.navigate", url=f"http://127.0.0.1:{port}/shaqi.html?--seed&1")
        b.wait("the main menu", "Module.calledRun && Module.ccall('shaqi_scene', 'string', [], []) === 'MainMenuScene'"
               .replace("Module.calledRun", "typeof Module !== 'undefined' && Module.calledRun"))
        b.point("TeachMode")  # laid out and hit-testable
        b.run_frames("the menu's fade", 60)
        b.screenshot(os.path.join(out, "desktop-menu.png"))
        # The game follows the browser window: a smaller window moves the menu with it.
        before = b.point("TeachMode")
        b.send("Emulation.setDeviceMetricsOverride", width=640, height=360, deviceScaleFactor=1, mobile=False)
        b.run_frames("the resize", 10)
        after = b.point("TeachMode")
        if not (0 < after[0] < 640 and 0 < after[1] < 360) or abs(after[0] - before[0] / 2) > 2:
            raise Failure(f"after the window shrank to half, \"TeachMode\" is at {after} (was {before})")
        if not any("isMobile:False" in line for line in b.console):
            raise Failure("a desktop page without touch should not take itself for a phone")
        frame_ms = b.eval("Module.ccall('shaqi_frame_stats', 'string', [], [])")
        print(f"browser test: desktop page, frame time {frame_ms}")
    finally:
        b.close()


def phone(port, out, profile):
    b = Browser(profile)
    try:
        # A 2400x1080 phone held sideways: 800x360 CSS pixels at three device pixels each.
        b.send("Emulation.setDeviceMetricsOverride", width=800, height=360, deviceScaleFactor=3, mobile=True,
               screenOrientation={"type": "landscapePrimary", "angle": 90})
        b.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        b.send("Page.navigate", url=f"http://127.0.0.1:{port}/shaqi.html?--seed&1&--trace&/trace.jsonl")
        b.wait("the main menu", "typeof Module !== 'undefined' && Module.calledRun && "
               "Module.ccall('shaqi_scene', 'string', [], []) === 'MainMenuScene'")
        x, y = b.point("TeachMode")
        b.run_frames("the menu's fade", 60)
        b.screenshot(os.path.join(out, "phone-menu.png"))
        b.touch("touchStart", [(0, (x, y))])
        b.touch("touchEnd", [])
        b.wait("the tutorial", "Module.ccall('shaqi_scene', 'string', [], []) === 'TeachModeScene'")
        rx, ry = b.point(RIGHT_BUTTON)
        lx, ly = b.point(LIGHT_BUTTON)
        b.run_frames("the fade into the fight", 60)
        b.touch("touchStart", [(0, (rx, ry))])
        b.run_frames("the walk", 60)
        # A second finger taps light attack while the first still holds the walk.
        b.touch("touchStart", [(0, (rx, ry)), (1, (lx, ly))])
        b.run_frames("the press", 2)
        b.touch("touchMove", [(0, (rx, ry))])  # the points left down: the second finger lifts
        b.run_frames("the attack", 12)
        b.screenshot(os.path.join(out, "phone-fight.png"))
        b.touch("touchEnd", [])
        frame_ms = b.eval("Module.ccall('shaqi_frame_stats', 'string', [], [])")
        print(f"browser test: phone page, frame time {frame_ms}")
        # The page mixes its sound itself and hands it to the browser; without an output it would be mute.
        mute = [line for line in b.console if "the game runs without sound" in line]
        if mute:
            raise Failure("the page opened no sound output: " + mute[0])
        lines = trace_of(b)
    finally:
        b.close()

    fight = [l for l in lines if l.get("scene") == "TeachModeScene" and "player" in l]
    if not fight:
        raise Failure("the trace has no frame of the tutorial with a player")
    if not any("OperatePanel" in json.dumps(l.get("panels", "")) for l in fight):
        raise Failure("the phone's tutorial shows no \"OperatePanel\"")
    xs = [l["player"]["x"] for l in fight if "x" in l["player"]]
    if not xs or max(xs) - xs[0] < 0.5:
        raise Failure(f"holding the right button did not walk the player (x from {xs[:1]} to {max(xs or [0])})")
    heard = [s["clip"] for l in fight for s in l.get("sounds", [])]
    if not any(s.endswith("DemoBGM") for s in heard) or not any("Swing" in s for s in heard):
        raise Failure(f"the tutorial started neither its music nor a swing on the sound output: {heard[:8]}")
    attacks = [l["player"].get("attackType") for l in fight if l["player"].get("attackType")]
    if not attacks:
        raise Failure("tapping light attack did not make the player attack")
    print(f"browser test: the player walked {max(xs) - xs[0]:.2f} m and attacked ({attacks[0]})")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    build, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    try:
        check_size(build)
        server, port = serve(build)
        with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
            try:
                Browser(profile).close()
            except OSError as e:
                print(f"browser test: skipped: {e}", file=sys.stderr)
                return SKIP
        with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
            desktop(port, out, profile)
        with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
            phone(port, out, profile)
        server.shutdown()
    except (Failure, OSError) as e:
        print(f"browser test: FAILED: {e}", file=sys.stderr)
        return 1
    print(f"browser test: passed; screenshots in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
