"""What the play session stands on: the development server and the real
client as child processes, the player's hands (xdotool on the X display the
test runs under), the client's window photographed with ImageMagick, and
waits on the server's transcript and the client's log. Every wait polls a
condition until a time-out that fails the test; nothing waits a fixed time
for the client or the server. Only processes started here are ever ended."""
import atexit
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

import close_window
import screen

POLL = 0.2


def home_environment(home):
    """HOME and the XDG data and configuration folders, all inside `home`."""
    home = Path(home)
    return {"HOME": str(home), "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CONFIG_HOME": str(home / ".config")}


# Every process started here (the server, the tools, the client unless it is
# given the test's own home) runs in a home of its own, made once when the
# harness is loaded and removed when the test ends: nothing the test starts
# can read or change the files of whoever runs it.
_OWN_HOME = Path(tempfile.mkdtemp(prefix="velmoran-home-", dir=os.environ.get("TMPDIR")))
atexit.register(shutil.rmtree, _OWN_HOME, ignore_errors=True)
os.environ.update(home_environment(_OWN_HOME))


class Failed(Exception):
    """A check of the play session did not hold; the message says which."""


def wait_for(condition, seconds, what):
    """Polls `condition` until it returns a true value, which is returned;
    fails with `what` after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Failed(f"{what} (waited {seconds} s)")
        time.sleep(POLL)


def run(*command, seconds=30):
    """Runs a tool to its end; a tool that fails or hangs (ImageMagick's
    import does, on a window that is gone) fails the test."""
    try:
        result = subprocess.run(command, capture_output=True, text=True, timeout=seconds)
    except subprocess.TimeoutExpired:
        raise Failed(f"{' '.join(command)} did not end within {seconds} s")
    if result.returncode != 0:
        raise Failed(f"{' '.join(command)} failed: {result.stderr.strip()}")
    return result.stdout


class TextFile:
    """A file another process appends to, read as lines; `mark()` notes its
    current end so that later checks look only at what came after."""

    def __init__(self, path):
        self.path = Path(path)

    def lines(self, since=0):
        try:
            return self.path.read_text(errors="replace").splitlines()[since:]
        except FileNotFoundError:
            return []

    def mark(self):
        return len(self.lines())

    def find(self, pattern, since=0):
        """The lines after `since` that match the regular expression."""
        rx = re.compile(pattern)
        return [line for line in self.lines(since) if rx.search(line)]

    def wait(self, pattern, seconds, what, since=0, count=1):
        """Waits for `count` lines after `since` that match; returns them."""
        return wait_for(lambda: (found := self.find(pattern, since)) and len(found) >= count and found,
                        seconds, what)


class DevServer:
    """The development server (web site and game server) with a transcript."""

    def __init__(self, binary, work):
        self.work = Path(work)
        self.transcript = TextFile(self.work / "transcript.log")
        self.log = TextFile(self.work / "devserver.log")
        self.ready = self.work / "ready"
        with open(self.ready, "w") as out, open(self.log.path, "w") as err:
            self.process = subprocess.Popen(
                [binary, "--data-dir", str(self.work / "devserver"), "--port-web", "0",
                 "--port-game", "0", "--transcript", str(self.transcript.path)],
                stdout=out, stderr=err)

    def ports(self):
        """(web port, game port, CA file) from the ready line."""
        def ready_line():
            return next((l for l in TextFile(self.ready).lines() if l.startswith("ready ")), None)
        line = wait_for(ready_line, 30, "the development server printed no ready line")
        fields = dict(part.split("=", 1) for part in line.split()[1:])
        ca = Path(fields["ca"])
        return int(fields["web"]), int(fields["game"]), ca if ca.is_absolute() else Path.cwd() / ca

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Client:
    """One run of the real client: started from the repository root (where
    it finds its assets) with the given HOME; its window is found by title."""

    def __init__(self, binary, root, home, out_path):
        self.home = Path(home)
        self.log = TextFile(self.home / ".local/share/Velmoran/client.log")
        self.out_path = Path(out_path)
        env = dict(os.environ, **home_environment(self.home), LP_NUM_THREADS="4")
        # Mesa and X11 keep allocations to the end that cannot be told apart from leaks.
        asan = env.get("ASAN_OPTIONS")
        env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "detect_leaks=0"
        with open(self.out_path, "w") as out:
            self.process = subprocess.Popen([str(binary)], cwd=root, env=env,
                                            stdout=out, stderr=subprocess.STDOUT)
        self.window = None

    def alive(self):
        return self.process.poll() is None

    def check_alive(self, when):
        if not self.alive():
            raise Failed(f"the client ended {when} (status {self.process.returncode})")

    def find_window(self):
        found = subprocess.run(["timeout", "60", "xdotool", "search", "--sync", "--name", "^Velmoran$"],
                               capture_output=True, text=True).stdout.split()
        if not found:
            raise Failed("no window titled Velmoran appeared")
        self.window = found[0]
        self.check_alive("after opening its window")
        return self.window

    def geometry(self):
        """The window's (width, height)."""
        out = run("xdotool", "getwindowgeometry", self.window)
        match = re.search(r"Geometry: (\d+)x(\d+)", out)
        if not match:
            raise Failed(f"the window's geometry cannot be read: {out.strip()}")
        return int(match.group(1)), int(match.group(2))

    def resize(self, width, height):
        """Resizes the window, as a window manager would."""
        run("xdotool", "windowsize", "--sync", self.window, str(width), str(height))

    def close(self, seconds=60):
        """Asks the window to close, as a window manager would; returns the status."""
        try:
            close_window.close(int(self.window, 0))
        except RuntimeError as error:
            raise Failed(str(error))
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise Failed(f"the client did not end within {seconds} s of its window being closed")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Hands:
    """Real X input to the client's window. No window manager runs under
    Xvfb, so the window is given the keyboard focus directly. The pointer is
    moved as a device moves it (XTest, in screen coordinates): a pointer
    warped onto a window reports no motion to a held button, so no drag."""

    # Keys and text go to the window in the frame they arrive; text typed in
    # the same frame as a key that moves the focus would land in the old
    # field, so separate such steps the way a hand does.
    BEAT = 0.5

    def __init__(self, window):
        self.window = window
        out = run("xdotool", "getwindowgeometry", window)
        match = re.search(r"Position: (-?\d+),(-?\d+)", out)
        if not match:
            raise Failed(f"the window's position cannot be read: {out.strip()}")
        self.origin = int(match.group(1)), int(match.group(2))

    def focus(self):
        run("xdotool", "windowfocus", "--sync", self.window)

    def key(self, *keys):
        run("xdotool", "key", "--delay", "60", *keys)

    def type(self, text):
        run("xdotool", "type", "--delay", "40", text)

    def beat(self):
        time.sleep(self.BEAT)

    def move(self, x, y):
        """Moves the pointer to (x, y) in the window."""
        run("xdotool", "mousemove", str(self.origin[0] + x), str(self.origin[1] + y))

    def click(self, x, y, button=1, repeat=1):
        self.move(x, y)
        self.beat()
        run("xdotool", "click", "--repeat", str(repeat), "--delay", "80", str(button))

    def drag(self, start, end, steps=8):
        """Presses the primary button at `start`, moves to `end` and releases.
        The first move is a nudge of a few pixels, as a hand's first motion
        is: the drag picks up what lies under the pointer when it starts."""
        self.move(*start)
        self.beat()
        run("xdotool", "mousedown", "1")
        self.beat()
        self.move(start[0] + 3, start[1] + 3)
        self.beat()
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            self.move(x, y)
            time.sleep(0.05)
        self.beat()
        run("xdotool", "mouseup", "1")


class Camera:
    """Photographs the client's window into the artefact folder, as long as
    `client` runs."""

    def __init__(self, client, artefacts):
        self.client = client
        self.window = client.window
        self.artefacts = Path(artefacts)

    def take(self, name):
        self.client.check_alive(f"before the photograph {name}")
        path = self.artefacts / f"{name}.png"
        run("/usr/bin/import", "-window", self.window, str(path))
        return screen.Picture(str(path))

    def expect(self, name, check, seconds=20):
        """Photographs the window until `check(picture)` returns None (the
        screen is as expected) and returns that picture; the client draws a
        change within a few frames, so a screen still wrong after `seconds`
        fails with the last complaint of `check`. The last photograph is kept
        as <name>.png either way."""
        deadline = time.monotonic() + seconds
        while True:
            picture = self.take(name)
            complaint = check(picture)
            if complaint is None:
                return picture
            if time.monotonic() >= deadline:
                raise Failed(f"{complaint} (see {name}.png)")
            # Often enough to catch a blinking caret in its shown half.
            time.sleep(0.15)


def copy_if_present(path, folder):
    path = Path(path)
    if path.is_file():
        shutil.copy(path, Path(folder) / path.name)
