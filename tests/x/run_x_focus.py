#!/usr/bin/env python3
"""The program's focus source (focus_probe) against a real X server: an
Xvfb of its own (on a free display, with a cookie that only XAUTHORITY
gives), the windows of test programs and a window manager's part played by
x_window. Each case starts the probe afresh and checks every line it
prints: what it says at start and the focus at each change.

    run_x_focus.py PROBE X_WINDOW
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PROBE, X_WINDOW = sys.argv[1], sys.argv[2]
TIMEOUT = 5.0


def cookie_file(path):
    """An Xauthority file with one MIT-MAGIC-COOKIE-1 for any display of
    any host (family FamilyWild, empty address and number)."""
    def counted(b):
        return len(b).to_bytes(2, "big") + b
    with open(path, "wb") as f:
        f.write((0xFFFF).to_bytes(2, "big") + counted(b"") + counted(b"") + counted(b"MIT-MAGIC-COOKIE-1")
                + counted(os.urandom(16)))


class Lines:
    """A child whose output is read line by line, with a time limit."""

    def __init__(self, argv, env, executable=None):
        self.p = subprocess.Popen(argv, executable=executable, env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.buf = b""

    def line(self, timeout=TIMEOUT):
        end = time.monotonic() + timeout
        while b"\n" not in self.buf:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.p.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.p.stdout.fileno(), 4096)
            if not chunk:
                return None
            self.buf += chunk
        line, _, self.buf = self.buf.partition(b"\n")
        return line.decode()

    def send(self, text):
        self.p.stdin.write((text + "\n").encode())
        self.p.stdin.flush()

    def end(self):
        if self.p.poll() is None:
            try:
                self.p.stdin.close()
            except BrokenPipeError:
                pass
            try:
                self.p.wait(2)
            except subprocess.TimeoutExpired:
                self.p.kill()
                self.p.wait()


failures = []


def check(case, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (case, got, want))


def main():
    for tool in ("Xvfb", "xkbcomp"):
        if shutil.which(tool) is None:
            print("x_focus: %s is missing (scripts/install-deps.sh vm installs xvfb and x11-xkb-utils)" % tool)
            return 2
    work = tempfile.mkdtemp(prefix="x_focus.")
    auth = os.path.join(work, "auth")
    cookie_file(auth)
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-auth", auth, "-fp", "built-ins",
                             "-extension", "GLX", "-noreset"], pass_fds=[w], stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(work, "xvfb.log"), "wb"))
    os.close(w)
    # The number comes with its line end, which Xvfb may write apart: the
    # pipe stays open until then (a write to a closed one ends the server).
    number = b""
    while not number.endswith(b"\n"):
        if not select.select([r], [], [], 20)[0]:
            print("x_focus: Xvfb did not start (%s/xvfb.log)" % work)
            return 2
        number += os.read(r, 64)
    display = ":" + number.decode().strip()
    env = dict(os.environ, DISPLAY=display, XAUTHORITY=auth)
    started = []
    frames = {}  # each window's frame

    def start(argv, executable=None, environ=None):
        child = Lines(argv, environ or env, executable)
        started.append(child)
        return child

    def window(argv0, instance, klass, environ=None):
        child = start([argv0, "window", instance, klass], executable=X_WINDOW, environ=environ)
        ids = child.line()
        if ids is None or len(ids.split()) != 3:
            raise SystemExit("x_focus: x_window made no window on %s: %r" % (display, ids))
        top, inner, frame = ids.split()
        frames[top] = frame
        return child, top, inner

    def probe(environ=None):
        return start([PROBE], environ=environ)

    try:
        wm = start([X_WINDOW, "wm"])
        check("wm", wm.line(), "ready")

        def do(command):
            wm.send(command)
            ok = wm.line()
            if not (ok or "").startswith("ok "):
                raise SystemExit("x_focus: the window manager's part said %r to %r" % (ok, command))

        native, nat_top, nat_inner = window("/usr/lib/firefox-esr/firefox-esr", "Navigator", "firefox")
        wine, wine_top, wine_inner = window("Z:\\games\\Sim World\\game.exe", "game.exe", "steam_app_223750")
        # A client of another machine (ssh -X): its process id is no
        # process of this one.
        remote, remote_top, _ = window("/usr/bin/xterm", "xterm", "XTerm", dict(env, X_WINDOW_MACHINE="elsewhere"))
        fox = "focus x_window: Navigator firefox x_window"
        game = "focus game.exe: game.exe steam_app_223750"

        # The switches a window manager makes, and what XWayland does while
        # a Wayland window has the keyboard: (command, the probe's line,
        # None for no line at all).
        p = probe()
        check("start", p.line(), "following")
        check("start", p.line(), "focus unknown")  # the property reads None
        steps = [
            ("active " + nat_top, fox),
            ("active " + wine_top, game),
            ("active " + wine_top, None),             # set again: no change
            ("focus " + wine_inner, None),            # inside the active window
            ("focus " + frames[wine_top], None),      # on its frame
            ("focus none", "focus unknown"),          # a Wayland window has it
            ("focus " + wine_top, game),
            ("focus pointerroot", "focus unknown"),
            ("active " + nat_top, fox),
            # A manager that moves the property before the focus: until the
            # focus follows, the keys go to the focused window's program.
            ("property " + wine_top, None),
            ("focus " + wine_inner, game),
            ("focus " + nat_inner, fox),              # a focus outside the active window: its own program
            ("property 0", None),                     # None, the focus still on the native window
            ("unset", None),
            ("active " + remote_top, "focus xterm: xterm XTerm"),
        ]
        last = "focus unknown"
        for command, want in steps:
            do(command)
            p.send("?")  # answered after any line that the change gave
            if want is not None:
                check(command, p.line(), want)
                last = want
            check(command + ", asked after it", p.line(), last)
        p.end()

        # Started while the active window is a Wine program's.
        do("active " + wine_top)
        p = probe()
        check("start on a Wine window", [p.line(), p.line()], ["following", game])
        # Its window closes: the focus goes back to the root, no program's.
        wine.end()
        check("window closed", p.line(), "focus unknown")
        p.end()

        # No window manager: the property is not there at all. A focus on a
        # window is still no program's; a window manager that starts later is
        # followed from its first active window on.
        do("unset")
        p = probe()
        check("no window manager", p.line(), "The X display %s has no window manager that names the active window "
              "(_NET_ACTIVE_WINDOW), so which program has the keyboard focus cannot be told until one starts"
              % display)
        check("no window manager", p.line(), "focus unknown")
        do("focus " + nat_inner)
        p.send("?")
        check("no window manager, a window focused", p.line(), "focus unknown")
        do("active " + nat_top)
        check("a window manager starts", p.line(), fox)
        p.end()

        # No X session, and an X session without the cookie.
        no_display = {k: v for k, v in env.items() if k != "DISPLAY"}
        p = probe(no_display)
        check("DISPLAY unset", p.line(), "DISPLAY is not set (no X session, or a Wayland one without XWayland), "
              "so which program has the keyboard focus cannot be told")
        p.end()
        empty = os.path.join(work, "empty")
        open(empty, "wb").close()
        p = probe(dict(env, XAUTHORITY=empty))
        check("no cookie", p.line(), "The X display %s refused the connection (Authorization required, but no "
              "authorization protocol specified; XAUTHORITY names the file with the session's cookie), so which "
              "program has the keyboard focus cannot be told" % display)
        p.end()
        p = probe(dict(env, DISPLAY=":%d" % (int(display[1:]) + 50)))
        check("no server", p.line(), "Cannot connect to the X display :%d (no X server there), so which program "
              "has the keyboard focus cannot be told" % (int(display[1:]) + 50))
        p.end()
        p = probe(dict(env, DISPLAY="nonsense"))
        check("bad DISPLAY", p.line(), "DISPLAY nonsense names no X display, so which program has the keyboard "
              "focus cannot be told")
        p.end()

        # The server goes while the probe follows it: the focus is unknown,
        # and the probe sleeps on (no descriptor left that wakes it).
        p = probe()
        check("server going", [p.line(), p.line()], ["following", fox])
        xvfb.send_signal(signal.SIGTERM)
        xvfb.wait(10)
        check("server gone", p.line(), "focus unknown")
        ticks = lambda: sum(int(x) for x in open("/proc/%d/stat" % p.p.pid).read().rsplit(")", 1)[1].split()[11:13])
        before = ticks()
        time.sleep(1.0)
        # (a poll on the dead connection would spin: about 100 ticks)
        used = ticks() - before
        if used > 5:
            failures.append("server gone: %d CPU ticks in 1 s, want at most 5 (asleep)" % used)
        p.send("?")
        check("server gone, asked", p.line(), "focus unknown")
        p.end()
    finally:
        for child in started:
            child.end()
        if xvfb.poll() is None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    for f in failures:
        print("FAIL " + f)
    print("x_focus: %s" % ("%d failures" % len(failures) if failures else "all passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
