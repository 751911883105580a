"""What the browser tests share: headless Chromium with the options every run
needs on a machine without network (a fresh profile in the test's scratch
folder, the console kept so that tests can look for errors), velmora-server
started on a free loopback port, and the checks counted to an exit code."""
import os
import re
import shutil
import subprocess
import sys
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    webdriver = None

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"


def available():
    return os.path.exists(CHROMIUM) and os.path.exists(DRIVER)


def skip_unless_browser(name):
    """Ends the test `name` as skipped when selenium, chromium or its driver is missing."""
    if webdriver is None:
        print("SKIPPED: %s (python3-selenium is not installed)" % name)
        sys.exit(0)
    if not available():
        print("SKIPPED: %s (chromium or chromium-driver is not installed)" % name)
        sys.exit(0)


# A phone's browser as device emulation presents it: a touch screen, no mouse.
MOBILE_AGENT = ("Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
                "Chrome/120.0 Mobile Safari/537.36")


def start(profile, size="1400,1000", device=None, args=()):
    """Headless Chromium in a window of `size`, or with `device` = (width, height,
    pixel ratio) emulated as a touch device; `args`: more of its options."""
    opts = webdriver.ChromeOptions()
    opts.binary_location = CHROMIUM
    for a in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
              "--disable-background-networking", "--disable-component-update", "--disable-sync",
              "--user-data-dir=" + profile, "--window-size=" + size, *args]:
        opts.add_argument(a)
    if device:
        width, height, ratio = device
        opts.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": width, "height": height, "pixelRatio": ratio, "touch": True},
            "userAgent": MOBILE_AGENT})
    else:
        opts.add_argument("--force-device-scale-factor=1")
    if os.geteuid() == 0:
        opts.add_argument("--no-sandbox")
    opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(DRIVER), options=opts)
    driver.set_page_load_timeout(30)
    driver.set_script_timeout(30)
    return driver


def until(test, secs=20, step=0.1):
    """The first true value of test() within secs seconds, else its last value."""
    end = time.time() + secs
    while time.time() < end:
        value = test()
        if value:
            return value
        time.sleep(step)
    return test()


def console_errors(driver):
    """The page's console errors since the last call (a refused script or style shows
    here); the browser's own asking for a favicon is not one."""
    return [e["message"] for e in driver.get_log("browser")
            if e["level"] == "SEVERE" and "/favicon.ico" not in e["message"]]


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what, file=sys.stderr)
    return ok


def serve(server_bin, *args, port=0):
    """velmora-server on 127.0.0.1 at a free port (or at `port`): the process and
    its address (None when it did not say one)."""
    server = subprocess.Popen([server_bin, *args, "--listen", "127.0.0.1:%d" % port],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    m = re.search(r"http://127\.0\.0\.1:\d+/", line)
    check(m is not None, "the server printed its address: " + line)
    return server, m.group(0) if m else None


def stop(server):
    """Stops the server as Ctrl+C would; it must end by itself, cleanly (under the
    sanitizers a leak or a fault shows here)."""
    server.terminate()
    try:
        code = server.wait(10)
    except subprocess.TimeoutExpired:
        server.kill()
        code = "still running after 10 s"
    if not check(code == 0, "the server ended cleanly: %s" % code):
        # What it said, without waiting on a game that may still hold the pipe.
        os.set_blocking(server.stderr.fileno(), False)
        print((server.stderr.read() or "")[-4000:], file=sys.stderr)


def finish(name):
    if failures:
        print("%s: %d check(s) failed" % (name, len(failures)), file=sys.stderr)
        sys.exit(1)
    print(name + " passed")
