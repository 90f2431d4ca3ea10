#!/usr/bin/env python3
"""The launcher's four cost figures, each beside its yardstick, in one run.

Run by hand (not by CI) after a Release build with the benchmarks:

    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build -j2 --target Dravo race game_data bare_qt_window bench_race_startup
    nice bench/launcher_figures.py --build build

It starts an X server of its own (Xvfb, 1024x768x24) and a scratch copy of
the application folder (<build>/game), then measures, turn about so that a
drifting machine speed hits both sides alike:

  start     spawn of Dravo -> its trace line "dravo: ready" (the menu is
            painted and takes keys), against spawn of the bare Qt window
            (bench/reference/bare_qt_window.cpp) -> its first paint.
            Figure: the ratio of the medians.
  idle      CPU time of Dravo sitting in the main menu (the preview shows the
            first car, its light circling) over --idle seconds, as a share of
            one core, against the bare window sitting as long; the X server's
            share during each is shown too.
  memory    resident memory (VmRSS) of each at the end of its idle reading.
  race      bench_race_startup (race.ini read -> first frame) on every
            shipped track, the race's drawing against the benchmark's own
            reference drawing, both in this run; on the bare X server and,
            when openbox is installed, again under it (a player's desktop
            has a window manager, and the full-screen switch depends on it).

Both programs run with the environment of the soak script (silent OpenAL,
software GL, xcb). The goals are printed beside the figures; nothing here
passes or fails.

Python 3.11, standard library only; needs Xvfb.
"""

from __future__ import annotations

import argparse
import json
import os
import selectors
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tools" / "soak"))
from soak_cycles import PROGRAM_ENV  # noqa: E402  (the soak script's environment of both programs)

READY_LAUNCHER = b"dravo: ready"
READY_BARE = b"bare: painted"

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid: int) -> float:
    """User plus system CPU time of a process (all its threads), seconds."""
    with open(f"/proc/{pid}/stat", "rb") as f:
        fields = f.read().rsplit(b")", 1)[1].split()
    # Fields after the name: state is [0]; utime and stime are [11] and [12].
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def rss_mb(pid: int) -> float:
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


class XServer:
    def __init__(self) -> None:
        self.number = 60 + os.getpid() % 30
        while Path(f"/tmp/.X11-unix/X{self.number}").exists() or Path(f"/tmp/.X{self.number}-lock").exists():
            self.number += 1
        self.process = subprocess.Popen(
            ["Xvfb", f":{self.number}", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = Path(f"/tmp/.X11-unix/X{self.number}")
        end = time.monotonic() + 20
        while not socket.exists():
            if time.monotonic() > end or self.process.poll() is not None:
                raise SystemExit("Xvfb did not start")
            time.sleep(0.05)
        time.sleep(0.3)

    @property
    def display(self) -> str:
        return f":{self.number}"

    def close(self) -> None:
        self.process.terminate()
        self.process.wait()


class Program:
    """A program started with its standard error read line by line."""

    def __init__(self, argv: list[str], env: dict[str, str], cwd: Path | None = None) -> None:
        self.start = time.monotonic()
        self.process = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.output = b""

    def wait_for(self, line: bytes, timeout: float) -> float:
        """Seconds from the spawn until `line` was read; raises when it never came."""
        selector = selectors.DefaultSelector()
        selector.register(self.process.stderr, selectors.EVENT_READ)
        end = time.monotonic() + timeout
        try:
            while time.monotonic() < end:
                for _ in selector.select(timeout=0.1):
                    chunk = os.read(self.process.stderr.fileno(), 65536)
                    now = time.monotonic()
                    if not chunk:
                        raise RuntimeError(f"{self.process.args[0]} ended before '{line.decode()}':\n"
                                           + self.output.decode(errors="replace")[-2000:])
                    self.output += chunk
                    if line in self.output:
                        return now - self.start
            raise RuntimeError(f"no '{line.decode()}' within {timeout} s:\n"
                               + self.output.decode(errors="replace")[-2000:])
        finally:
            selector.close()

    def drain(self) -> None:
        """Reads what has been written so far, so the program never blocks on a full pipe."""
        selector = selectors.DefaultSelector()
        selector.register(self.process.stderr, selectors.EVENT_READ)
        try:
            while selector.select(timeout=0):
                chunk = os.read(self.process.stderr.fileno(), 65536)
                if not chunk:
                    break
                self.output += chunk
        finally:
            selector.close()

    def stop(self) -> None:
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stderr.close()


def median(values: list[float]) -> float:
    return statistics.median(values) if values else float("nan")


def spread(values: list[float], unit: str, scale: float = 1.0, digits: int = 0) -> str:
    if not values:
        return "-"
    f = f"{{:.{digits}f}}"
    return (f"{f.format(median(values) * scale)} {unit} "
            f"({f.format(min(values) * scale)}-{f.format(max(values) * scale)})")


def measure_start(launcher: list[str], bare: list[str], env: dict[str, str], game: Path, runs: int):
    launcher_s, bare_s = [], []
    for turn in range(runs + 1):  # the first pair warms the file cache and is not counted
        for which in ("bare", "launcher"):
            if which == "bare":
                p = Program(bare, env)
                t = p.wait_for(READY_BARE, 30)
                p.process.wait(timeout=10)
                p.stop()
                if turn:
                    bare_s.append(t)
            else:
                for leftover in ("Kesh.ini", "race.ini"):
                    (game / leftover).unlink(missing_ok=True)
                p = Program(launcher, env, cwd=game)
                try:
                    t = p.wait_for(READY_LAUNCHER, 60)
                finally:
                    p.stop()
                if turn:
                    launcher_s.append(t)
    return launcher_s, bare_s


def measure_idle(argv: list[str], ready: bytes, env: dict[str, str], x: XServer, settle: float, seconds: float,
                 cwd: Path | None = None):
    p = Program(argv, env, cwd=cwd)
    try:
        p.wait_for(ready, 60)
        time.sleep(settle)
        p.drain()
        pid = p.process.pid
        wall0, cpu0, x0 = time.monotonic(), cpu_seconds(pid), cpu_seconds(x.process.pid)
        time.sleep(seconds)
        wall1, cpu1, x1 = time.monotonic(), cpu_seconds(pid), cpu_seconds(x.process.pid)
        rss = rss_mb(pid)
        p.drain()
        if p.process.poll() is not None:
            raise RuntimeError(f"{argv[0]} ended while idle")
    finally:
        p.stop()
    wall = wall1 - wall0
    return (cpu1 - cpu0) / wall, (x1 - x0) / wall, rss


def measure_race(bench: Path, display: str, repetitions: int):
    env = dict(os.environ, **PROGRAM_ENV, DISPLAY=display)
    out = subprocess.run([str(bench), "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
                          "--benchmark_report_aggregates_only=false"],
                         env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    report = json.loads(out.stdout)
    tracks: dict[str, dict[str, list[float]]] = {}
    for b in report["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        _, track, kind = b["name"].split("/")[:3]
        tracks.setdefault(track, {}).setdefault(kind, []).append(b["first_frame_ms"])
    return tracks


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build", help="build folder (Release), holding game/ and bench/")
    ap.add_argument("--runs", type=int, default=7, help="starts of each program")
    ap.add_argument("--idle", type=float, default=10.0, help="seconds of each idle reading")
    ap.add_argument("--idle-runs", type=int, default=3, help="idle readings of each program")
    ap.add_argument("--settle", type=float, default=2.0, help="seconds after ready before an idle reading")
    ap.add_argument("--race-repetitions", type=int, default=2, help="repetitions of the race benchmark (3 starts each)")
    ap.add_argument("--skip", action="append", default=[], choices=["start", "idle", "race"])
    args = ap.parse_args()

    build = (ROOT / args.build).resolve() if not Path(args.build).is_absolute() else Path(args.build)
    dravo = build / "game" / "Dravo"
    bare = build / "bench" / "bare_qt_window"
    race_bench = build / "bench" / "bench_race_startup"
    for needed in (dravo, bare, race_bench):
        if not needed.exists():
            raise SystemExit(f"missing {needed}: build it first (see --help)")

    x = XServer()
    scratch = Path(tempfile.mkdtemp(prefix="dravo_figures_"))
    game = scratch / "game"
    shutil.copytree(build / "game", game)
    for leftover in ("Kesh.ini", "race.ini", "screen.bmp"):
        (game / leftover).unlink(missing_ok=True)
    env = dict(os.environ, **PROGRAM_ENV, DISPLAY=x.display)
    launcher = [str(game / "Dravo")]
    rows = []
    try:
        print(f"display {x.display}, {args.runs} starts each, idle {args.idle_runs} x {args.idle:.0f} s", flush=True)
        if "start" not in args.skip:
            ls, bs = measure_start(launcher, [str(bare)], env, game, args.runs)
            ratio = median(ls) / median(bs)
            rows.append(("start -> ready", spread(ls, "ms", 1000), "bare window first paint " + spread(bs, "ms", 1000),
                         f"ratio {ratio:.2f}", "goal ratio <= 2"))
        if "idle" not in args.skip:
            li, bi = [], []
            for _ in range(args.idle_runs):
                bi.append(measure_idle([str(bare), "--stay"], READY_BARE, env, x, args.settle, args.idle))
                li.append(measure_idle(launcher, READY_LAUNCHER, env, x, args.settle, args.idle, cwd=game))
            rows.append(("idle in menu", spread([c for c, _, _ in li], "% core", 100, 1),
                         "bare window " + spread([c for c, _, _ in bi], "% core", 100, 1),
                         f"X server {median([s for _, s, _ in li]) * 100:.1f} vs {median([s for _, s, _ in bi]) * 100:.1f} % core",
                         "goal <= 5 % core"))
            lr, br = [r for _, _, r in li], [r for _, _, r in bi]
            rows.append(("memory in menu", spread(lr, "MB", 1, 0), "bare window " + spread(br, "MB", 1, 0),
                         f"ratio {median(lr) / median(br):.2f}", "goal <= 120 MB"))
        if "race" not in args.skip:
            # On the bare X server, then (when openbox is installed) under a
            # window manager, as on a player's desktop: there the full-screen
            # switch is answered by the manager instead of timing out in SDL.
            settings = [("bare X", None)]
            if shutil.which("openbox"):
                settings.append(("openbox", ["openbox", "--sm-disable"]))
            for label, manager_argv in settings:
                manager = None
                if manager_argv:
                    manager = subprocess.Popen(manager_argv, env=env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL)
                    time.sleep(1.5)
                try:
                    tracks = measure_race(race_bench, x.display, args.race_repetitions)
                finally:
                    if manager:
                        manager.terminate()
                        manager.wait()
                for track, kinds in sorted(tracks.items()):
                    r, ref = kinds.get("race", []), kinds.get("reference", [])
                    rows.append((f"race start ({label}): {track}", spread(r, "ms"),
                                 "benchmark reference " + spread(ref, "ms"),
                                 f"ratio {median(r) / median(ref):.2f}", "goal <= 200 ms"))
    finally:
        x.close()
        shutil.rmtree(scratch, ignore_errors=True)

    print("\nfigure | this build: median (min-max) | yardstick in the same run | comparison | goal")
    for row in rows:
        print(" | ".join(row))
    return 0


if __name__ == "__main__":
    sys.exit(main())
