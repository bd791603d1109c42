#!/usr/bin/env bash
# Start-up time and resident memory of the client against the floor window (bench/floor), in one
# Xvfb, alternating runs (floor, client, floor, client, ...), medians printed at the end.
#
#   bench/startup.sh [window|frame|clients] [runs]      (default: window 7)
#
#   window   process start -> window mapped and visible, seen from outside by xdotool; VmRSS 2 s
#            later (the client on its sign-in screen: nothing is stored).
#   frame    process start -> the window's first frame swapped, as both programs report it
#            (their "startup-probe: first frame" line, read from a pipe: nothing polls); VmRSS
#            as in `window`.
#   clients  the client with a stored sign-in against the development back end: process start ->
#            the clients list has rows (its "startup-probe: clients list ready" line); VmRSS 2 s
#            later (the clients tab). The floor is timed to its first frame as in `frame`.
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
case "$mode" in window | frame | clients) ;; *)
  echo "usage: $0 [window|frame|clients] [runs]" >&2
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

# Wall clock in milliseconds without starting a process (bash's own clock).
now_ms() {
  local t="${EPOCHREALTIME//[!0-9]/}"
  echo $((t / 1000))
}

# `xdotool search --sync` polls every half second; this polls every 5 ms.
wait_visible() { # title-pattern pid
  local deadline=$(($(now_ms) + 30000))
  until xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
    kill -0 "$2" 2>/dev/null || return 1
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.005
  done
}

# start_marked MARK LOG COMMAND...: starts COMMAND with the probe on, its standard error into a
# pipe, and waits blocked on the pipe (nothing polls) for "startup-probe: MARK <ms>"; sets
# started_pid, and mark_ms to the mark's time (empty if the program ended or 60 s passed first).
# The rest of the program's standard error keeps going to LOG.
start_marked() {
  local mark="$1" log="$2" fifo="$sandbox/probe.fifo" line
  shift 2
  rm -f "$fifo"
  mkfifo "$fifo"
  TALLYVANE_STARTUP_PROBE=1 "$@" >/dev/null 2>"$fifo" &
  started_pid=$!
  exec 3<"$fifo"
  mark_ms=""
  while IFS= read -r -t 60 line <&3; do
    echo "$line" >>"$log"
    if [[ $line == "startup-probe: $mark "* ]]; then
      mark_ms="${line##* }"
      break
    fi
  done
  cat <&3 >>"$log" &
  exec 3<&-
  [ -n "$mark_ms" ]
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
  local t0 t1 pid attempt log="$sandbox/floor.log"
  for attempt in 1 2 3; do
    : >"$log"
    t0=$(now_ms)
    if [ "$mode" = window ]; then
      "$build/bench/bench_floor" >/dev/null 2>&1 &
      pid=$!
      wait_visible '^Floor window$' "$pid" && t1=$(now_ms) && break
    else
      start_marked "first frame" "$log" "$build/bench/bench_floor" && pid=$started_pid &&
        t1=$mark_ms && break
      pid=$started_pid
    fi
    # Seen once on a loaded machine: the floor aborted while connecting to the display.
    stop "$pid"
    echo "the floor window did not appear (attempt $attempt)" >&2
    [ "$attempt" -lt 3 ] || exit 1
  done
  floor_ms+=($((t1 - t0)))
  sleep 2
  floor_rss+=($(rss_kb "$pid"))
  [ -n "${TALLYVANE_STARTUP_SMAPS:-}" ] && cp "/proc/$pid/smaps" "$TALLYVANE_STARTUP_SMAPS/floor.smaps"
  stop "$pid"
}

run_client() {
  local t0 t1 pid out="$sandbox/client.log" mark
  : >"$out"
  t0=$(now_ms)
  if [ "$mode" = window ]; then
    TALLYVANE_STARTUP_PROBE=1 "$client_bin" >/dev/null 2>"$out" &
    pid=$!
    wait_visible '^Tallyvane' "$pid" || {
      echo "the client's window did not appear; its log:" >&2
      cat "$out" >&2
      exit 1
    }
    t1=$(now_ms)
  else
    mark=$([ "$mode" = frame ] && echo "first frame" || echo "clients list ready")
    start_marked "$mark" "$out" "$client_bin" || {
      stop "$started_pid"
      echo "the client did not report \"$mark\"; its log:" >&2
      cat "$out" >&2
      exit 1
    }
    pid=$started_pid
    t1=$mark_ms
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
case "$mode" in
window) what="window visible" ;;
frame) what="first frame" ;;
*) what="clients list shown (floor: first frame)" ;;
esac
awk -v fm="$fm" -v cm="$cm" -v fr="$fr" -v cr="$cr" -v what="$what" 'BEGIN {
  printf "median start -> %s: floor %d ms, client %d ms, ratio %.2f\n", what, fm, cm, cm / fm
  printf "median VmRSS 2 s later: floor %.1f MB, client %.1f MB, difference %+.1f MB\n", fr / 1024, cr / 1024, (cr - fr) / 1024
}'
