#!/usr/bin/env python3
"""Measures the real game's window under Xvfb, side by side for several builds.

    bench/measure_window.py [--seconds S] [--rounds R] [--display :N] EXECUTABLE [EXECUTABLE ...]

Each executable runs in its own Xvfb screen (1920 x 1080, so the window is 709 x 810), or on the X
display given with --display, one after another, R rounds interleaved so that a busy machine
weighs on every build alike. Each run has three phases: the attract screens from start-up on, play
(SPACE starts a game; SPACE is tapped again every few seconds so that a lost game starts anew),
and the game paused (the Pause key). For each phase it prints:

  cpu%      CPU of the game's process plus its X server, in per cent of one core
  game%/X%  the two parts of that (X% is "-" for a display whose server this user cannot see)
  drawn     frames drawn per second (a frame identical to the one shown needs no drawing)
  late      frames drawn more than 25 ms after the one before: in play, where every frame
            changes, frames that came late or not at all
  wakeups   thread wake-ups of the game's process per second (context switches)
  game/fr   wake-ups of its game thread (named "game") per frame, where it has that name

The frames are counted as they are put on the screen, by a small LD_PRELOAD library hooking
glXSwapBuffers and glXCopySubBufferMESA, built here with cc. The load of the machine is printed first: the CPU numbers are only comparable
within one run.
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
#include <string.h>
#include <time.h>
/* Logs the steady-clock time (microseconds) of every frame put on the screen, by a buffer swap or
   by a copy of a band of the back buffer, to $TVX_SWAP_LOG. */
static void log_now(void) {
  static FILE* log;
  static int opened;
  if (!opened) {
    opened = 1;
    const char* path = getenv("TVX_SWAP_LOG");
    if (path != NULL && (log = fopen(path, "w")) != NULL) setvbuf(log, NULL, _IOLBF, 0);
  }
  if (log == NULL) return;
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  fprintf(log, "%lld\n", (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000);
}
void glXSwapBuffers(void* display, unsigned long drawable) {
  static void (*real)(void*, unsigned long);
  if (real == NULL) real = (void (*)(void*, unsigned long))dlsym(RTLD_NEXT, "glXSwapBuffers");
  real(display, drawable);
  log_now();
}
/* glXCopySubBufferMESA is reached through glXGetProcAddress (GLEW does so): the address it gives
   for that name is this wrapper's. */
typedef void (*Proc)(void);
static void (*real_copy)(void*, unsigned long, int, int, int, int);
static void copy_sub_buffer(void* display, unsigned long drawable, int x, int y, int width, int height) {
  real_copy(display, drawable, x, y, width, height);
  log_now();
}
static Proc hooked(const unsigned char* name, Proc proc) {
  if (proc == NULL || strcmp((const char*)name, "glXCopySubBufferMESA") != 0) return proc;
  real_copy = (void (*)(void*, unsigned long, int, int, int, int))proc;
  return (Proc)copy_sub_buffer;
}
Proc glXGetProcAddressARB(const unsigned char* name) {
  static Proc (*real)(const unsigned char*);
  if (real == NULL) real = (Proc (*)(const unsigned char*))dlsym(RTLD_NEXT, "glXGetProcAddressARB");
  return hooked(name, real(name));
}
Proc glXGetProcAddress(const unsigned char* name) {
  static Proc (*real)(const unsigned char*);
  if (real == NULL) real = (Proc (*)(const unsigned char*))dlsym(RTLD_NEXT, "glXGetProcAddress");
  return hooked(name, real(name));
}
"""

LATE_MS = 25
GAME_FPS = 60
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


def context_switches(pid, thread_name=None):
    """Context switches of the process's threads, or of those of one name."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                for line in status:
                    if line.startswith("Name:") and thread_name is not None and line.split()[1] != thread_name:
                        break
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


def frame_numbers(swap_log, begin_us, end_us):
    """Frames drawn per second and late frames between the two times."""
    times = [s[0] for s in swap_log if begin_us <= s[0] < end_us]
    late = sum(1 for a, b in zip(times, times[1:]) if b - a > LATE_MS * 1000)
    return len(times) / ((end_us - begin_us) / 1e6), late


def server_pid(display):
    """The X server's process id from its lock file, or None."""
    try:
        with open(f"/tmp/.X{display.lstrip(':').split('.')[0]}-lock") as lock:
            pid = int(lock.read().strip())
        cpu_seconds(pid)  # readable by this user
        return pid
    except (OSError, ValueError):
        return None


class Run:
    """One executable in its own Xvfb screen."""

    def __init__(self, executable, hook, folder, display=None):
        self.xvfb = None
        self.display = display or free_display()
        if display is None:
            self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while subprocess.run(["xdpyinfo"], env={**os.environ, "DISPLAY": self.display},
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
            if self.xvfb is None or self.xvfb.poll() is not None:
                raise RuntimeError(f"no X server answers on {self.display}")
            time.sleep(0.1)
        self.server = self.xvfb.pid if self.xvfb else server_pid(self.display)
        self.swap_log = os.path.join(folder, "swaps.log")
        env = {**os.environ, "DISPLAY": self.display, "ALSOFT_DRIVERS": "null", "TVX_SWAP_LOG": self.swap_log,
               "LD_PRELOAD": hook}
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

    def figures(self):
        return (now_us(), cpu_seconds(self.game.pid), cpu_seconds(self.server) if self.server else None,
                context_switches(self.game.pid), context_switches(self.game.pid, "game"))

    def measure(self, seconds, during=None):
        begin_us, cpu0, x0, switches0, game0 = self.figures()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if during:
                during()
            time.sleep(min(3, max(0, end - time.monotonic())))
        end_us, cpu1, x1, switches1, game1 = self.figures()
        span = (end_us - begin_us) / 1e6
        time.sleep(0.2)  # the last lines reach the log
        drawn, late = frame_numbers(read_log(self.swap_log), begin_us, end_us)
        frames = GAME_FPS * span
        return {"game%": 100 * (cpu1 - cpu0) / span, "X%": 100 * (x1 - x0) / span if x0 is not None else None,
                "drawn": drawn, "late": late, "wakeups": (switches1 - switches0) / span,
                "game/fr": (game1 - game0) / frames if game1 else None}

    def close(self):
        # SIGTERM, so that Xvfb removes its lock files.
        for process in (self.game, self.xvfb):
            if process is not None and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def run_once(executable, hook, seconds, display):
    with tempfile.TemporaryDirectory(prefix="tvx-measure-") as folder:
        run = Run(executable, hook, folder, display)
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
    parser.add_argument("--display", help="an X display to run on instead of an Xvfb screen of its own, e.g. :0")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="tvx-hook-") as folder:
        hook = build_swap_hook(folder)
        print(f"machine: {os.cpu_count()} cores, load average {load()} at the start", flush=True)
        runs = {exe: [] for exe in options.executables}
        for _ in range(options.rounds):
            for exe in options.executables:
                runs[exe].append(run_once(exe, hook, options.seconds, options.display))
        print(f"load average {load()} at the end")
    header = f"{'phase':8} {'cpu%':>6} {'game%':>6} {'X%':>6} {'drawn':>6} {'late':>5} {'wakeups':>8} {'game/fr':>8}"
    medians = {}
    for exe, results in runs.items():
        print(f"\n{exe} (median of {len(results)} run(s))\n{header}")
        for phase in PHASES:
            row = {key: statistics.median([r[phase][key] for r in results]) if results[0][phase][key] is not None
                   else None for key in results[0][phase]}
            row["cpu%"] = row["game%"] + (row["X%"] or 0)
            medians[(exe, phase)] = row
            print(f"{phase:8} {row['cpu%']:6.1f} {row['game%']:6.1f} {show(row['X%'], '{:6.1f}')} "
                  f"{row['drawn']:6.1f} {row['late']:5.0f} {row['wakeups']:8.0f} {show(row['game/fr'], '{:8.2f}')}")
    if len(options.executables) > 1:
        first = options.executables[0]
        for exe in options.executables[1:]:
            print(f"\nCPU (process + X) of {exe} as a share of {first}:")
            for phase in PHASES:
                base = medians[(first, phase)]["cpu%"]
                print(f"  {phase:8} {medians[(exe, phase)]['cpu%'] / base:5.2f}" if base > 0 else f"  {phase:8} -")


if __name__ == "__main__":
    sys.exit(main())
