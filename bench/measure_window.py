#!/usr/bin/env python3
"""Measures the real game's window under Xvfb, side by side for several builds.

    bench/measure_window.py [--seconds S] [--rounds R] EXECUTABLE [EXECUTABLE ...]

Each executable runs in its own Xvfb screen (1920 x 1080, so the window is 709 x 810), one after
another, R rounds interleaved so that a busy machine weighs on every build alike. Each run has
three phases: the attract screens from start-up on, play (SPACE starts a game; SPACE is tapped
again every few seconds so that a lost game starts anew), and the game paused (the Pause key).
For each phase it prints:

  cpu%      CPU of the game's process plus its X server, in per cent of one core
  game%/X%  the two parts of that
  fps       frames shown per second
  late      frames shown more than 25 ms after the one before
  lat50/99  hand-over-to-shown latency, median and 99th percentile, in ms
  wakeups   thread wake-ups of the game's process per second (context switches)

The frames come from the runtime's frame log (TVX_FRAME_LOG: hand-over and shown time of every
frame, a frame identical to the one before counting as shown). A build without that log is
measured by its buffer swaps instead (a small LD_PRELOAD library hooking glXSwapBuffers, built
here with cc): frames and late frames then, but no latency. The load of the machine is printed
first: the CPU numbers are only comparable within one run.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SWAP_HOOK = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
/* Logs the steady-clock time (microseconds) of every buffer swap to $TVX_SWAP_LOG. */
void glXSwapBuffers(void* display, unsigned long drawable) {
  static void (*real)(void*, unsigned long);
  static FILE* log;
  if (real == NULL) {
    real = (void (*)(void*, unsigned long))dlsym(RTLD_NEXT, "glXSwapBuffers");
    const char* path = getenv("TVX_SWAP_LOG");
    if (path != NULL && (log = fopen(path, "w")) != NULL) setvbuf(log, NULL, _IOLBF, 0);
  }
  real(display, drawable);
  if (log != NULL) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    fprintf(log, "%lld\n", (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000);
  }
}
"""

LATE_MS = 25
PHASES = ("attract", "play", "paused")


def build_swap_hook(folder):
    source = os.path.join(folder, "swap_hook.c")
    library = os.path.join(folder, "swap_hook.so")
    with open(source, "w") as out:
        out.write(SWAP_HOOK)
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", library, source, "-ldl"], check=True)
    return library


def free_display():
    n = 500
    while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
        n += 1
    return f":{n}"


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime + stime


def context_switches(pid):
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended
    return total


def now_us():
    return int(time.monotonic() * 1e6)


def xdotool(display, *args):
    subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": display},
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def read_log(path):
    try:
        with open(path) as log:
            return [tuple(int(v) for v in line.split()) for line in log if line.strip()]
    except FileNotFoundError:
        return []


def frame_numbers(frame_log, swap_log, begin_us, end_us):
    """fps, late frames and latencies (ms) of the frames shown between the two times."""
    if frame_log:
        shown = [(s, s - h) for h, s, *_ in frame_log if begin_us <= s < end_us]
    else:
        shown = [(s[0], None) for s in swap_log if begin_us <= s[0] < end_us]
    times = [t for t, _ in shown]
    late = sum(1 for a, b in zip(times, times[1:]) if b - a > LATE_MS * 1000)
    latencies = sorted(l / 1000 for _, l in shown if l is not None)
    return len(times) / ((end_us - begin_us) / 1e6), late, latencies


def percentile(values, p):
    return values[min(len(values) - 1, int(p / 100 * len(values)))] if values else None


class Run:
    """One executable in its own Xvfb screen."""

    def __init__(self, executable, hook, folder):
        self.display = free_display()
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while subprocess.run(["xdpyinfo"], env={**os.environ, "DISPLAY": self.display},
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
            time.sleep(0.1)
        self.frame_log = os.path.join(folder, "frames.log")
        self.swap_log = os.path.join(folder, "swaps.log")
        env = {**os.environ, "DISPLAY": self.display, "ALSOFT_DRIVERS": "null", "TVX_FRAME_LOG": self.frame_log,
               "TVX_SWAP_LOG": self.swap_log, "LD_PRELOAD": hook}
        self.game = subprocess.Popen([os.path.abspath(executable)], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.window = ""
        deadline = time.monotonic() + 30
        while not self.window and self.game.poll() is None and time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--name", "^Terravex$"], capture_output=True, text=True,
                                   env={**os.environ, "DISPLAY": self.display})
            self.window = found.stdout.split()[-1] if found.stdout.split() else ""
            time.sleep(0.2)
        if not self.window:
            self.close()
            raise RuntimeError(f"{executable}: no window")
        self.key("windowfocus", "--sync", self.window)  # keys then reach it through XTEST

    def key(self, *args):
        xdotool(self.display, *args)

    def measure(self, seconds, during=None):
        begin_us, cpu0, x0, switches0 = now_us(), cpu_seconds(self.game.pid), cpu_seconds(self.xvfb.pid), \
            context_switches(self.game.pid)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if during:
                during()
            time.sleep(min(3, max(0, end - time.monotonic())))
        end_us, cpu1, x1, switches1 = now_us(), cpu_seconds(self.game.pid), cpu_seconds(self.xvfb.pid), \
            context_switches(self.game.pid)
        span = (end_us - begin_us) / 1e6
        time.sleep(0.2)  # the last lines reach the logs
        fps, late, latencies = frame_numbers(read_log(self.frame_log), read_log(self.swap_log), begin_us, end_us)
        return {"game%": 100 * (cpu1 - cpu0) / span, "X%": 100 * (x1 - x0) / span, "fps": fps, "late": late,
                "lat50": percentile(latencies, 50), "lat99": percentile(latencies, 99),
                "wakeups": (switches1 - switches0) / span}

    def close(self):
        for process in (self.game, self.xvfb):
            process.send_signal(signal.SIGKILL)
            process.wait()


def run_once(executable, hook, seconds):
    with tempfile.TemporaryDirectory(prefix="tvx-measure-") as folder:
        run = Run(executable, hook, folder)
        try:
            results = {}
            time.sleep(3)  # start-up done, the title showing
            results["attract"] = run.measure(seconds)
            run.key("keydown", "space", "sleep", "0.1", "keyup", "space")
            time.sleep(4)  # "PLAYER ONE", then play
            # SPACE does nothing in play; on the attract screens after a lost game it starts the next.
            results["play"] = run.measure(seconds, lambda: run.key("keydown", "space", "sleep", "0.1", "keyup", "space"))
            run.key("key", "Pause")
            time.sleep(1)
            results["paused"] = run.measure(min(seconds, 10))
            return results
        finally:
            run.close()


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def show(value, form):
    return "-" if value is None else form.format(value)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("executables", nargs="+")
    parser.add_argument("--seconds", type=float, default=20, help="length of the attract and play phases")
    parser.add_argument("--rounds", type=int, default=1)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="tvx-hook-") as folder:
        hook = build_swap_hook(folder)
        print(f"machine: {os.cpu_count()} cores, load average {load()} at the start", flush=True)
        runs = {exe: [] for exe in options.executables}
        for _ in range(options.rounds):
            for exe in options.executables:
                runs[exe].append(run_once(exe, hook, options.seconds))
        print(f"load average {load()} at the end")
    header = f"{'phase':8} {'cpu%':>6} {'game%':>6} {'X%':>6} {'fps':>6} {'late':>5} {'lat50':>6} {'lat99':>6} {'wakeups':>8}"
    medians = {}
    for exe, results in runs.items():
        print(f"\n{exe} (median of {len(results)} run(s))\n{header}")
        for phase in PHASES:
            row = {key: statistics.median([r[phase][key] for r in results]) if results[0][phase][key] is not None
                   else None for key in results[0][phase]}
            row["cpu%"] = row["game%"] + row["X%"]
            medians[(exe, phase)] = row
            print(f"{phase:8} {row['cpu%']:6.1f} {row['game%']:6.1f} {row['X%']:6.1f} {row['fps']:6.1f} "
                  f"{row['late']:5.0f} {show(row['lat50'], '{:6.2f}')} {show(row['lat99'], '{:6.2f}')} "
                  f"{row['wakeups']:8.0f}")
    if len(options.executables) > 1:
        first = options.executables[0]
        for exe in options.executables[1:]:
            print(f"\nCPU (process + X) of {exe} as a share of {first}:")
            for phase in PHASES:
                base = medians[(first, phase)]["cpu%"]
                print(f"  {phase:8} {medians[(exe, phase)]['cpu%'] / base:5.2f}" if base > 0 else f"  {phase:8} -")


if __name__ == "__main__":
    sys.exit(main())
