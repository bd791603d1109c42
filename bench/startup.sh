#!/usr/bin/env bash
# Start-up time and resident memory of the client against the floor window (bench/floor), in one
# Xvfb, alternating runs (floor, client, floor, client, ...), medians printed at the end.
#
#   bench/startup.sh [window|clients] [runs]      (default: window 7)
#
#   window   process start -> window mapped and visible; VmRSS 2 s later (the client on its
#            sign-in screen: nothing is stored).
#   clients  the client with a stored sign-in against the development back end: process start ->
#            the clients list has rows (the client's TALLYVANE_STARTUP_PROBE line); VmRSS 2 s later
#            (the clients tab). The floor is timed to its visible window as in `window`.
#
# Builds nothing: build bench_floor, bench_store_session, tallyvane and tallyvane-devserver first
# (see docs/performance.md). TALLYVANE_BUILD_DIR picks the build folder (default: build).
# TALLYVANE_STARTUP_SMAPS=DIR keeps /proc/PID/smaps of the last runs there (where the memory is).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-window}"
runs="${2:-7}"
build="${TALLYVANE_BUILD_DIR:-$root/build}"
# TALLYVANE_CLIENT: another build of the client to time (for a before/after comparison).
client_bin="${TALLYVANE_CLIENT:-$build/bin/tallyvane}"
case "$mode" in window | clients) ;; *)
  echo "usage: $0 [window|clients] [runs]" >&2
  exit 2
  ;;
esac
for f in "$build/bench/bench_floor" "$client_bin" "$build/bench/bench_store_session" \
  "$build/devserver/tallyvane-devserver"; do
  [ -x "$f" ] || {
    echo "missing $f: build bench_floor bench_store_session tallyvane tallyvane-devserver" >&2
    exit 1
  }
done

if [ -z "${TALLYVANE_STARTUP_INNER:-}" ]; then
  # Private folders, session bus and keyring, so nothing of the user's is read or changed.
  sandbox="$(mktemp -d /tmp/tallyvane-startup.XXXXXX)"
  trap 'rm -rf "$sandbox"' EXIT
  mkdir -p "$sandbox"/{data,config,cache,runtime}
  chmod 700 "$sandbox/runtime"
  export XDG_DATA_HOME="$sandbox/data" XDG_CONFIG_HOME="$sandbox/config" XDG_CACHE_HOME="$sandbox/cache"
  export XDG_RUNTIME_DIR="$sandbox/runtime" TALLYVANE_STARTUP_INNER="$sandbox"
  env -u DISPLAY -u WAYLAND_DISPLAY dbus-run-session -- bash -c '
    echo -n tallyvane-bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    "$0" "$@"' "$0" "$@"
  exit $?
fi
sandbox="$TALLYVANE_STARTUP_INNER"

# One X server for every run.
display=$((90 + RANDOM % 400))
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# `xdotool search --sync` polls every half second; this polls every 5 ms.
wait_visible() { # title-pattern pid
  local deadline=$(($(now_ms) + 30000))
  until xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
    kill -0 "$2" 2>/dev/null || return 1
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.005
  done
}

wait_probe() { # log pid: prints the probe's wall-clock time
  local deadline=$(($(now_ms) + 60000)) line
  while true; do
    line="$(grep -m1 '^startup-probe: clients list ready' "$1" 2>/dev/null || true)"
    [ -n "$line" ] && {
      echo "${line##* }"
      return 0
    }
    kill -0 "$2" 2>/dev/null || return 1
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.005
  done
}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

if [ "$mode" = clients ]; then
  log="$sandbox/devserver.log"
  fifo="$sandbox/devserver.fifo"
  mkfifo "$fifo"
  "$build/devserver/tallyvane-devserver" --port 0 --db "$sandbox/devserver.db" >"$fifo" 2>"$log" &
  server=$!
  read -r -t 20 line <"$fifo" || {
    echo "the development back end did not start: $log" >&2
    exit 1
  }
  address="${line#listening on }"
  export TALLYVANE_SERVER="$address"
  "$build/bench/bench_store_session" "$address"
fi

run_floor() {
  local t0 pid attempt
  for attempt in 1 2 3; do
    t0=$(now_ms)
    "$build/bench/bench_floor" >/dev/null 2>&1 &
    pid=$!
    wait_visible '^Floor window$' "$pid" && break
    # Seen once on a loaded machine: the floor aborted while connecting to the display.
    stop "$pid"
    echo "the floor window did not appear (attempt $attempt)" >&2
    [ "$attempt" -lt 3 ] || exit 1
  done
  floor_ms+=($(($(now_ms) - t0)))
  sleep 2
  floor_rss+=($(rss_kb "$pid"))
  [ -n "${TALLYVANE_STARTUP_SMAPS:-}" ] && cp "/proc/$pid/smaps" "$TALLYVANE_STARTUP_SMAPS/floor.smaps"
  stop "$pid"
}

run_client() {
  local t0 pid out="$sandbox/client.log" t1
  : >"$out"
  t0=$(now_ms)
  TALLYVANE_STARTUP_PROBE=1 "$client_bin" >/dev/null 2>"$out" &
  pid=$!
  if [ "$mode" = window ]; then
    wait_visible '^Tallyvane' "$pid" || {
      echo "the client's window did not appear; its log:" >&2
      cat "$out" >&2
      exit 1
    }
    t1=$(now_ms)
  else
    t1="$(wait_probe "$out" "$pid")" || {
      echo "the client's clients list did not appear; its log:" >&2
      cat "$out" >&2
      exit 1
    }
  fi
  client_ms+=($((t1 - t0)))
  sleep 2
  client_rss+=($(rss_kb "$pid"))
  [ -n "${TALLYVANE_STARTUP_SMAPS:-}" ] && cp "/proc/$pid/smaps" "$TALLYVANE_STARTUP_SMAPS/client-$mode.smaps"
  stop "$pid"
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

floor_ms=()
floor_rss=()
client_ms=()
client_rss=()
echo "mode $mode, $runs alternating runs; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
# One unmeasured start of each warms the file cache.
run_floor
run_client
floor_ms=()
floor_rss=()
client_ms=()
client_rss=()
for _ in $(seq "$runs"); do
  run_floor
  run_client
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "floor  ms: ${floor_ms[*]}"
echo "client ms: ${client_ms[*]}"
echo "floor  RSS kB: ${floor_rss[*]}"
echo "client RSS kB: ${client_rss[*]}"
fm=$(median "${floor_ms[@]}")
cm=$(median "${client_ms[@]}")
fr=$(median "${floor_rss[@]}")
cr=$(median "${client_rss[@]}")
what=$([ "$mode" = window ] && echo "window visible" || echo "clients list shown")
awk -v fm="$fm" -v cm="$cm" -v fr="$fr" -v cr="$cr" -v what="$what" 'BEGIN {
  printf "median start -> %s: floor %d ms, client %d ms, ratio %.2f\n", what, fm, cm, cm / fm
  printf "median VmRSS 2 s later: floor %.1f MB, client %.1f MB, difference %+.1f MB\n", fr / 1024, cr / 1024, (cr - fr) / 1024
}'
