#!/usr/bin/env python3
"""Soak test of the whole game: N launcher -> race -> launcher cycles.

Run by hand (not by CI), after a Release build:

    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build -j2
    nice tools/soak/soak_cycles.py 100             # 100 cycles
    nice tools/soak/soak_cycles.py 100 --busy race # beside a second race on another display

It starts an X server of its own (Xvfb, 1024x768x24), installs the
application folder (build/game) into a scratch folder as the package lays it
out (programs in usr/lib/dravo, the shipped data in usr/share/dravo,
read-only, and root's when run as root) and plays N cycles there as a player
would, with keys sent through xdotool. Run as root, the programs run as the
unprivileged user nobody with a scratch home of its own, so a write outside
the player's folder fails as it does for a player; at the end the installed
tree must be byte for byte as it was installed (a cycle in which it changed
has failed).

    launcher "ready" -> Enter on the first tile (a free race) -> the race
    racing -> Up held a few seconds -> Escape, then Y -> launcher "ready" again

Both programs run with DRAVO_TRACE=1; their trace lines (and this script's
own "soak:" lines) go to one log in the scratch folder. Each cycle records,
while each program runs, its resident memory (VmRSS) and open file
descriptors (entries of /proc/<pid>/fd), the files in the application folder
that were not there at the start, and whether Kesh.ini is well formed. A
cycle that has not come back to a ready launcher within --timeout seconds has
failed: what is left of it is killed and the next cycle starts a fresh
launcher. At the end a table gives first / last / max of every figure, then
the failed cycles with the tail of the log of each. The exit code is 1 when a
cycle failed.

Keys are held, not tapped: the race reads the keyboard state once per loop
turn, so a press that begins and ends within one turn is never seen. By
default Escape and Y are held until the race's trace shows it saw them
("--hold seen"); "--hold 0.2" holds them a fixed time instead (0.2 s each, as
a hurried player might), which loses quits when turns are slow.

Python 3.11, standard library only; needs Xvfb and xdotool.
"""

from __future__ import annotations

import argparse
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

# The lines the launcher writes to Kesh.ini, in order: "Key, value " + CR LF.
KESH_KEYS = [
    "ScreenHeight", "ScreenBPP", "HardwareTL", "Detail", "Volume", "Gear", "Sens",
    "KeyAcsel", "KeyBreak", "KeyLeft", "KeyRight", "KeyHandBreak", "KeyGearUp",
    "KeyGearDown", "KeyCameraPos", "KeyScreen", "DravoLevel",
]
KESH_LINE = re.compile(r"^([A-Za-z]+),(?: \d+|-\d+) $")

PROGRAM_ENV = {
    "DRAVO_TRACE": "1",
    "ALSOFT_DRIVERS": "null",
    "LIBGL_ALWAYS_SOFTWARE": "1",
    "QT_QPA_PLATFORM": "xcb",
    "SDL_AUDIODRIVER": "dummy",
}


def kesh_problem(path: Path) -> str | None:
    """None when Kesh.ini is well formed, else what is wrong with it."""
    try:
        data = path.read_bytes()
    except OSError as e:
        return f"unreadable ({e.strerror})"
    if not data.endswith(b"\r\n"):
        return "does not end with CR LF"
    lines = data[:-2].split(b"\r\n")
    if any(b"\r" in line or b"\n" in line for line in lines):
        return "a line end other than CR LF"
    if len(lines) != len(KESH_KEYS):
        return f"{len(lines)} lines, not {len(KESH_KEYS)}"
    for number, (line, key) in enumerate(zip(lines, KESH_KEYS), 1):
        m = KESH_LINE.match(line.decode("latin-1"))
        if not m or m.group(1) != key:
            return f"line {number} {line!r} is not '{key}, value'"
    return None


def all_files(folder: Path) -> set[str]:
    out = set()
    for dirpath, _, files in os.walk(folder):
        for name in files:
            out.add(os.path.relpath(os.path.join(dirpath, name), folder))
    return out


def programs_in(folder: Path) -> dict[int, str]:
    """pid -> program name of every live process whose program lies in `folder`."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            exe = os.readlink(f"/proc/{entry}/exe")
        except OSError:
            continue
        if os.path.dirname(exe) == str(folder):
            try:
                state = Path(f"/proc/{entry}/stat").read_text().rsplit(")", 1)[1].split()[0]
            except (OSError, IndexError):
                continue
            if state != "Z":
                found[int(entry)] = os.path.basename(exe)
    return found


def rss_kib(pid: int) -> int | None:
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    except OSError:
        pass
    return None


def fd_count(pid: int) -> int | None:
    try:
        return len(os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return None


def reap_children() -> None:
    """Collects ended children (this script is their subreaper)."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def become_subreaper() -> None:
    # Programs started by the launcher or the race are re-parented to us when
    # their parent ends, so that we can collect them instead of init.
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
    except (OSError, AttributeError):
        pass


def free_display(start: int) -> int:
    n = start
    while Path(f"/tmp/.X11-unix/X{n}").exists() or Path(f"/tmp/.X{n}-lock").exists():
        n += 1
    return n


def kill_pids(pids, grace: float = 2.0) -> None:
    pids = list(pids)
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    end = time.monotonic() + grace
    while time.monotonic() < end and any(Path(f"/proc/{p}").exists() and _alive(p) for p in pids):
        reap_children()
        time.sleep(0.05)
    for pid in pids:
        if _alive(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    reap_children()


def _alive(pid: int) -> bool:
    try:
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return False
    return state != "Z"


class Display:
    """An Xvfb server of our own."""

    def __init__(self, number: int, log: Path):
        self.number = number
        self.proc = subprocess.Popen(
            ["Xvfb", f":{number}", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            stdout=open(log, "ab"), stderr=subprocess.STDOUT)
        end = time.monotonic() + 20
        while not Path(f"/tmp/.X11-unix/X{number}").exists():
            if time.monotonic() > end or self.proc.poll() is not None:
                raise RuntimeError(f"Xvfb :{number} did not start (see {log})")
            time.sleep(0.05)

    def env(self) -> dict[str, str]:
        env = dict(os.environ)
        env.update(PROGRAM_ENV)
        env["DISPLAY"] = f":{self.number}"
        return env

    def xdo(self, *args: str, log=None) -> str:
        r = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True)
        if log and (r.returncode != 0 or r.stderr.strip()):
            log(f"xdotool {' '.join(args)}: exit {r.returncode} {r.stderr.strip()}")
        return r.stdout.strip()

    def root(self) -> str:
        out = subprocess.run(["xwininfo", "-root"], env=self.env(), capture_output=True, text=True).stdout
        m = re.search(r"Window id: (0x[0-9a-f]+)", out)
        return str(int(m.group(1), 16)) if m else ""

    def stop(self) -> None:
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Busy:
    """A second load beside the soak: an endless race on a display of its own
    (startrace, practice laps, nobody at the keys), or a CPU burner."""

    def __init__(self, kind: str, scratch: Path, game: Path):
        self.kind = kind
        self.procs: list[subprocess.Popen] = []
        self.display = None
        self.folder = scratch / "busy"
        self.log = scratch / "busy.log"
        if kind == "cpu":
            self.procs.append(subprocess.Popen([sys.executable, "-c", "while True: pass"]))
            return
        shutil.copytree(game, self.folder, symlinks=True)
        for name in ("Kesh.ini", "race.ini"):
            (self.folder / name).unlink(missing_ok=True)
        self.display = Display(free_display(self_display_base() + 30), scratch / "xvfb-busy.log")
        self.keep_up()

    def keep_up(self) -> None:
        """Starts the second race again when it is not running."""
        if self.kind != "race":
            return
        progs = programs_in(self.folder)
        for pid, name in progs.items():
            if name != "race":  # a launcher the busy race started when it ended
                kill_pids([pid])
        if "race" not in progs.values():
            subprocess.run([str(self.folder / "startrace"), "--folder", str(self.folder), "--laps", "-1"],
                           env=self.display.env(), stdout=open(self.log, "ab"), stderr=subprocess.STDOUT)

    def stop(self) -> None:
        for p in self.procs:
            p.kill()
            p.wait()
        if self.kind == "race":
            kill_pids(programs_in(self.folder))
            self.display.stop()


def install_tree(game: Path, usr: Path) -> Path:
    """The installed layout made from a game folder; the programs' folder."""
    programs, shipped = usr / "lib" / "dravo", usr / "share" / "dravo"
    programs.mkdir(parents=True)
    (shipped / "Maps").mkdir(parents=True)
    for name in ("Dravo", "race", "te"):
        if (game / name).exists():
            shutil.copy2(game / name, programs / name)
    for name in ("Cars", "Texture", "Sound"):
        shutil.copytree(game / name, shipped / name, symlinks=True)
    for f in (game / "Maps").iterdir():
        if f.is_file() and f.suffix in (".race_map", ".jpg"):
            shutil.copy2(f, shipped / "Maps" / f.name)
    for dirpath, dirs, files in os.walk(usr):
        for name in dirs + files + ["."]:
            path = os.path.join(dirpath, name)
            if os.geteuid() == 0:
                os.lchown(path, 0, 0)
            mode = os.stat(path).st_mode & 0o7777 & ~0o222 | 0o444
            if os.path.isdir(path) or mode & 0o111:
                mode |= 0o555
            os.chmod(path, mode)
    return programs


def tree_snapshot(root: Path) -> dict[str, tuple]:
    """Every entry below `root`: mode and bytes of files, targets of links."""
    out = {}
    for dirpath, dirs, files in os.walk(root):
        for name in dirs + files:
            path = Path(dirpath) / name
            rel = str(path.relative_to(root))
            if path.is_symlink():
                out[rel] = ("link", os.readlink(path))
            elif path.is_file():
                out[rel] = (path.stat().st_mode, path.read_bytes())
            else:
                out[rel] = (path.stat().st_mode,)
    return out


def make_writable(root: Path) -> None:
    for dirpath, _, _ in os.walk(root):
        os.chmod(dirpath, 0o755)


# Who the programs run as: a player is not root.
PLAYER = 65534 if os.geteuid() == 0 else None


def self_display_base() -> int:
    return 140 + os.getpid() % 40


@dataclass
class Cycle:
    number: int
    ok: bool = True
    why: str = ""
    seconds: float = 0.0
    launcher_rss: int = 0  # KiB, max while it ran this cycle
    launcher_fds: int = 0
    race_rss: int = 0
    race_fds: int = 0
    leftovers: list[str] = field(default_factory=list)
    kesh: str | None = None  # what is wrong with Kesh.ini, None when fine
    enter_ignored: int = 0  # 1 when the launcher took Enter only after a refocus
    log_tail: str = ""
    notes: list[str] = field(default_factory=list)


class Soak:
    def __init__(self, args):
        self.args = args
        self.scratch = Path(tempfile.mkdtemp(prefix="dravo_soak_"))
        os.chmod(self.scratch, 0o755)  # the player reaches the tree and the home
        self.usr = self.scratch / "usr"
        self.programs = install_tree(args.app, self.usr).resolve()
        self.installed = tree_snapshot(self.usr)
        self.home = self.scratch / "home"
        self.home.mkdir()
        if PLAYER is not None:
            os.chown(self.home, PLAYER, PLAYER)
        # The player's folder, made by the launcher's first start.
        self.game = self.home / ".local" / "share" / "dravo"
        maps = self.usr / "share" / "dravo" / "Maps"
        self.baseline = {"Kesh.ini", "shipped-tracks.txt", "dravo.lock"} | {f"Maps/{f.name}" for f in maps.iterdir()}
        self.log_path = self.scratch / "programs.log"
        self.log = open(self.log_path, "ab", buffering=0)
        self.display = Display(free_display(self_display_base()), self.scratch / "xvfb.log")
        self.cycle: Cycle | None = None
        self.cycle_start_offset = 0
        self.ready_from = 0  # log offset after which the current launcher's "ready" is looked for

    # ---- the log -----------------------------------------------------------
    def note(self, text: str) -> None:
        self.log.write(f"soak: {text}\n".encode())

    def log_size(self) -> int:
        return self.log_path.stat().st_size

    def log_since(self, offset: int) -> str:
        with open(self.log_path, "rb") as f:
            f.seek(offset)
            return f.read().decode("utf-8", "replace")

    # ---- programs ----------------------------------------------------------
    def sample(self) -> None:
        reap_children()
        c = self.cycle
        for pid, name in programs_in(self.programs).items():
            rss, fds = rss_kib(pid), fd_count(pid)
            if rss is None or fds is None:
                continue
            if name == "race":
                c.race_rss, c.race_fds = max(c.race_rss, rss), max(c.race_fds, fds)
            else:
                c.launcher_rss, c.launcher_fds = max(c.launcher_rss, rss), max(c.launcher_fds, fds)

    def wait_for(self, done, timeout: float, step: float = 0.1) -> bool:
        end = time.monotonic() + timeout
        while True:
            self.sample()
            if done():
                return True
            if time.monotonic() >= end:
                return False
            time.sleep(step)

    def running(self, name: str) -> bool:
        return name in programs_in(self.programs).values()

    def start_launcher(self) -> None:
        self.note("start launcher")
        env = self.display.env()
        env.update({"HOME": str(self.home), "USER": "", "LOGNAME": ""})
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XAUTHORITY"):
            env.pop(name, None)
        player = {} if PLAYER is None else {"user": PLAYER, "group": PLAYER, "extra_groups": []}
        subprocess.Popen([str(self.programs / "Dravo")], env=env, stdout=self.log,
                         stderr=subprocess.STDOUT, cwd=self.home, **player)

    def kill_leftover_programs(self) -> None:
        progs = programs_in(self.programs)
        if progs:
            self.note("killing " + ", ".join(f"{n} {p}" for p, n in progs.items()))
            kill_pids(progs)

    # ---- keys --------------------------------------------------------------
    def refocus(self) -> None:
        """Moves the X focus to the root window and back to the window that had it."""
        window = self.display.xdo("getwindowfocus")
        root = self.display.root()
        self.note(f"focus moved to the root window and back to {window}")
        self.display.xdo("windowfocus", root, log=self.note)
        time.sleep(0.2)
        self.display.xdo("windowfocus", "--sync", window, log=self.note)
        time.sleep(0.3)

    def hold(self, key: str, seconds: float) -> None:
        self.note(f"keydown {key}")
        self.display.xdo("keydown", key, log=self.note)
        time.sleep(seconds)
        self.display.xdo("keyup", key, log=self.note)
        self.note(f"keyup {key}")

    def hold_until(self, key: str, seen: str, timeout: float = 10.0) -> bool:
        """Holds `key` until the log shows `seen` (or the race has gone)."""
        self.note(f"keydown {key}, held until the trace shows it was seen")
        mark = self.log_size()
        self.display.xdo("keydown", key, log=self.note)
        ok = self.wait_for(lambda: seen in self.log_since(mark) or not self.running("race"), timeout, 0.02)
        self.display.xdo("keyup", key, log=self.note)
        self.note(f"keyup {key}")
        return ok

    # ---- one cycle ---------------------------------------------------------
    def fail(self, why: str) -> None:
        c = self.cycle
        c.ok = False
        c.why = why
        self.note(f"cycle {c.number} failed: {why}")
        focus = self.display.xdo("getwindowfocus")
        name = self.display.xdo("getwindowname", focus) if focus else ""
        progs = programs_in(self.programs)
        c.notes.append(f"X focus: window {focus or '?'} '{name}'; running: "
                       + (", ".join(f"{n} {p}" for p, n in progs.items()) or "nothing"))

    def run_cycle(self, number: int) -> Cycle:
        c = self.cycle = Cycle(number)
        self.cycle_start_offset = self.log_size()
        self.note(f"cycle {number}")
        start = time.monotonic()
        deadline = start + self.args.timeout
        left = lambda: max(0.0, deadline - time.monotonic())  # noqa: E731

        # The launcher the last race started (none at the first cycle or after
        # a failed one) is ready when "ready" follows the mark of that race.
        if not self.running("Dravo"):
            self.ready_from = self.log_size()
            self.start_launcher()
        if not self.wait_for(lambda: "dravo: ready" in self.log_since(self.ready_from), left()):
            self.fail("the launcher did not get ready")
            return self.finish(start)

        time.sleep(self.args.settle)
        mark = self.log_size()
        self.note("key Return")
        self.display.xdo("key", "Return", log=self.note)
        if not self.wait_for(lambda: "dravo: end" in self.log_since(mark), min(left(), 3)):
            # A menu that does not answer the keyboard is a failed cycle (a
            # player would be stuck). For the log: whether taking the X focus
            # away and giving it back makes it answer.
            c.enter_ignored = 1
            self.refocus()
            mark = self.log_size()
            self.note("key Return again")
            self.display.xdo("key", "Return", log=self.note)
            answered = self.wait_for(lambda: "dravo: end" in self.log_since(mark), min(left(), 15))
            self.fail("the menu ignored Enter" + (" until the focus left and came back" if answered else ""))
            return self.finish(start)
        if not self.wait_for(lambda: re.search(r"race: (racing|launcher)", self.log_since(mark)), left()):
            self.fail("the race did not start racing")
            return self.finish(start)
        if "race: racing" not in self.log_since(mark):
            self.fail("the race ended before racing")
            return self.finish(start)

        self.hold("Up", self.args.drive)
        mark = self.log_size()
        if self.args.hold == "seen":
            if not self.hold_until("Escape", "race: quit question"):
                c.notes.append("Escape held 10 s without a quit question")
            self.hold_until("y", "race: quit answer Y")
        else:
            hold = float(self.args.hold)
            self.hold("Escape", hold)
            self.hold("y", hold)

        self.ready_from = mark
        if not self.wait_for(lambda: not self.running("race") and "dravo: ready" in self.log_since(mark),
                             left()):
            text = self.log_since(mark)
            if "race: quit answer Y" not in text and self.running("race"):
                self.fail("the race did not end: the quit was not seen"
                          + ("" if "race: quit question" in text else " (no quit question)"))
            elif "race: launcher started" not in text:
                self.fail("the race ended without starting the launcher")
            else:
                self.fail("the launcher did not get ready after the race")
        return self.finish(start)

    def finish(self, start: float) -> Cycle:
        c = self.cycle
        c.seconds = time.monotonic() - start
        c.leftovers = sorted(all_files(self.game) - self.baseline)
        c.kesh = kesh_problem(self.game / "Kesh.ini")
        if c.ok and tree_snapshot(self.usr) != self.installed:
            self.fail("the installed tree changed")
        if c.ok and c.leftovers:
            c.notes.append("leftover files: " + ", ".join(c.leftovers))
        if c.ok and c.kesh:
            c.notes.append("Kesh.ini: " + c.kesh)
        if not c.ok:
            lines = self.log_since(self.cycle_start_offset).splitlines()
            c.log_tail = "\n".join(lines[-self.args.tail:])
            self.kill_leftover_programs()
            # A result or settings form left behind would be read by the next launcher.
            (self.game / "race.ini").unlink(missing_ok=True)
        return c

    def run(self) -> list[Cycle]:
        become_subreaper()
        busy = Busy(self.args.busy, self.scratch, self.args.app) if self.args.busy else None
        cycles = []
        try:
            for n in range(1, self.args.cycles + 1):
                if busy:
                    busy.keep_up()
                c = self.run_cycle(n)
                cycles.append(c)
                status = "ok" if c.ok else "FAILED: " + c.why
                print(f"cycle {n:4d} {c.seconds:5.1f} s  launcher {c.launcher_rss:7d} KiB {c.launcher_fds:3d} fds"
                      f"  race {c.race_rss:7d} KiB {c.race_fds:3d} fds  {status}", flush=True)
        finally:
            self.kill_leftover_programs()
            if busy:
                busy.stop()
            self.display.stop()
            reap_children()
        return cycles


def report(cycles: list[Cycle], scratch: Path) -> int:
    figures = [
        ("cycle time (s)", lambda c: round(c.seconds, 1)),
        ("launcher VmRSS (KiB)", lambda c: c.launcher_rss),
        ("launcher open fds", lambda c: c.launcher_fds),
        ("race VmRSS (KiB)", lambda c: c.race_rss),
        ("race open fds", lambda c: c.race_fds),
        ("leftover files", lambda c: len(c.leftovers)),
        ("Kesh.ini invalid (0/1)", lambda c: int(c.kesh is not None)),
        ("Enter needed refocus (0/1)", lambda c: c.enter_ignored),
    ]
    print()
    print(f"{len(cycles)} cycles, {sum(not c.ok for c in cycles)} failed   (scratch folder {scratch})")
    print(f"{'figure':26s} {'first':>10s} {'last':>10s} {'max':>10s}")
    for name, get in figures:
        values = [get(c) for c in cycles if get(c)] if "VmRSS" in name or "fds" in name else [get(c) for c in cycles]
        if not values:
            print(f"{name:26s} {'-':>10s} {'-':>10s} {'-':>10s}")
            continue
        print(f"{name:26s} {values[0]!s:>10s} {values[-1]!s:>10s} {max(values)!s:>10s}")
    noted = [c for c in cycles if c.ok and c.notes]
    for c in noted:
        print(f"cycle {c.number}: " + "; ".join(c.notes))
    failed = [c for c in cycles if not c.ok]
    if failed:
        print()
        print("failed cycles:")
        for c in failed:
            print(f"--- cycle {c.number}: {c.why}")
            for n in c.notes:
                print(f"    {n}")
            print("    log tail:")
            for line in c.log_tail.splitlines():
                print(f"      {line}")
    return 1 if failed else 0


def main() -> int:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("cycles", nargs="?", type=int, default=100, help="cycles to play (default 100)")
    p.add_argument("--app", type=Path, default=ROOT / "build" / "game", help="application folder to copy")
    p.add_argument("--busy", choices=["race", "cpu"], help="a second load: a race on another display, or a CPU burner")
    p.add_argument("--hold", default="seen",
                   help="how long Escape and Y are held: 'seen' (until the race's trace shows it saw them) "
                        "or seconds (e.g. 0.2)")
    p.add_argument("--drive", type=float, default=3.0, help="seconds Up is held in each race (default 3)")
    p.add_argument("--settle", type=float, default=0.3, help="pause after the launcher is ready (default 0.3 s)")
    p.add_argument("--timeout", type=float, default=60.0, help="seconds a cycle may take (default 60)")
    p.add_argument("--tail", type=int, default=40, help="log lines shown per failed cycle (default 40)")
    p.add_argument("--keep", action="store_true", help="keep the scratch folder even when every cycle passed")
    args = p.parse_args()
    if args.hold != "seen":
        float(args.hold)
    for tool in ("Xvfb", "xdotool", "xwininfo"):
        if not shutil.which(tool):
            print(f"needs {tool}", file=sys.stderr)
            return 2
    if not (args.app / "Dravo").exists() or not (args.app / "race").exists():
        print(f"no built game in {args.app} (build it first, see the top of this script)", file=sys.stderr)
        return 2
    soak = Soak(args)
    print(f"scratch folder {soak.scratch}, display :{soak.display.number}, log {soak.log_path}", flush=True)
    cycles = soak.run()
    rc = report(cycles, soak.scratch)
    if rc == 0 and not args.keep:
        make_writable(soak.scratch)
        shutil.rmtree(soak.scratch, ignore_errors=True)
    return rc


if __name__ == "__main__":
    sys.exit(main())
