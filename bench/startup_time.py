#!/usr/bin/env python3
"""Start-up time of the client as a whole process: from starting the
optimised binary under SDL's offscreen driver to its log line of the login
screen ("login screen reached"), which the client writes in the frame that
first draws that screen, just before the frame's drawing. Each run starts a
fresh process in a folder of its own: a copy of the binary with a
configuration next to it that points every request at a closed loopback
port, the repository's asset folder, and a HOME of its own. The process is
then asked to end (SIGTERM) and reaped.

Usage: bench/startup_time.py [--runs N] [--binary PATH]
Prints each run's seconds, then the minimum, median and maximum.
"""

import argparse
import os
import pathlib
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
LINE = "login screen reached"
LIMIT_S = 30.0


def one_run(folder: pathlib.Path) -> float:
    env = dict(os.environ)
    env["SDL_VIDEODRIVER"] = "offscreen"
    env["HOME"] = str(folder / "home")
    env["XDG_DATA_HOME"] = str(folder / "home/.local/share")
    env["XDG_CONFIG_HOME"] = str(folder / "home/.config")
    env.pop("DISPLAY", None)
    start = time.monotonic()
    proc = subprocess.Popen(
        [str(folder / "velmoran")],
        cwd=folder,
        env=env,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        text=True,
        errors="replace",
    )
    elapsed = None
    try:
        for line in proc.stdout:
            if LINE in line:
                elapsed = time.monotonic() - start
                break
            if time.monotonic() - start > LIMIT_S:
                break
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    if elapsed is None:
        raise RuntimeError(f"no '{LINE}' line within {LIMIT_S:.0f} s (exit {proc.returncode})")
    return elapsed


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--binary", default=str(ROOT / "build/release/src/velmoran"))
    args = parser.parse_args()
    binary = pathlib.Path(args.binary)
    if not binary.is_file():
        print(f"no client binary at {binary}; build the release preset first", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix="velmoran_startup_") as tmp:
        folder = pathlib.Path(tmp)
        shutil.copy2(binary, folder / "velmoran")
        (folder / "client_conf.yaml").write_text(
            "server_address: 127.0.0.1:1\nsite_url: http://127.0.0.1:1\n"
        )
        (folder / "assets").symlink_to(ROOT / "assets")
        (folder / "home").mkdir()
        one_run(folder)  # warms the page cache; not counted
        times = []
        for _ in range(args.runs):
            times.append(one_run(folder))
            print(f"{times[-1]:.3f} s", flush=True)
    print(
        f"start-up to the login screen over {len(times)} runs: min {min(times):.3f} s, "
        f"median {statistics.median(times):.3f} s, max {max(times):.3f} s"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
