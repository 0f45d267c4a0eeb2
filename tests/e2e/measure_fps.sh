#!/usr/bin/env bash
# Measures the real window under Xvfb: frames per second the window thread drew while the probe
# hands frames over at 60 per second, and the probe's CPU use, over SECONDS (default 10).
#   tests/e2e/measure_fps.sh build/tests/e2e/window_probe [SECONDS]
set -eu
probe=$1; seconds=${2:-10}
n=700; while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n+1)); done
Xvfb :$n -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 & xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
until DISPLAY=:$n xdpyinfo >/dev/null 2>&1; do sleep 0.1; done
coproc PROBE { DISPLAY=:$n TVX_PROBE=fps ALSOFT_DRIVERS=null exec "$probe"; }
pid=$PROBE_PID
read -r ready <&"${PROBE[0]}"; sleep 1
cpu_ticks() { awk '{print $14 + $15}' /proc/$pid/stat; }
echo count >&"${PROBE[1]}"; read -r _ first <&"${PROBE[0]}"; ticks0=$(cpu_ticks); t0=$(date +%s.%N)
sleep "$seconds"
echo count >&"${PROBE[1]}"; read -r _ last <&"${PROBE[0]}"; ticks1=$(cpu_ticks); t1=$(date +%s.%N)
kill $pid
awk -v f=$((last - first)) -v c=$((ticks1 - ticks0)) -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" \
  'BEGIN { s = t1 - t0; printf "%.1f frames per second drawn, CPU %.1f%% of one core, over %.1f s\n", f / s, 100 * c / hz / s, s }'
