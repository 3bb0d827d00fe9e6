#!/usr/bin/env bash
# `make run`: starts the simulated game server on a free port of 127.0.0.1 and
# the console window with the server's address, port and password already in
# the connection fields. Closing the window stops the server; nothing is left
# running, also when interrupted.
set -euo pipefail

build_dir="${1:-build/release}"
sim="$build_dir/tools/sim/vantorelix-sim"
console="$build_dir/vantorelix-console"

for program in "$sim" "$console"; do
    if [[ ! -x "$program" ]]; then
        echo "run.sh: $program is missing; build first (make build-release)" >&2
        exit 1
    fi
done
if [[ "$(uname)" != Darwin && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "run.sh: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset)" >&2
    echo "        on a machine without one, try: xvfb-run make run" >&2
    exit 1
fi

work_dir="$(mktemp -d)"
sim_pid=""
console_pid=""

stop() {
    local pid="$1"
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
}
cleanup() {
    stop "$console_pid"
    stop "$sim_pid"
    rm -rf "$work_dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A fresh password per run, handed over in a private file and the window's
# environment, never on a command line that the process list shows.
password="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
printf '%s\n' "$password" > "$work_dir/password"

# A real server takes seconds to load a map; the simulated one takes two.
"$sim" --port 0 --password-file "$work_dir/password" --map-load-ms 2000 > "$work_dir/sim.out" &
sim_pid=$!

port=""
for _ in $(seq 100); do
    if line="$(head -n 1 "$work_dir/sim.out" 2>/dev/null)" && [[ "$line" =~ ^listening\ 127\.0\.0\.1:([0-9]+)$ ]]; then
        port="${BASH_REMATCH[1]}"
        break
    fi
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.05
done
if [[ -z "$port" ]]; then
    echo "run.sh: the simulated server did not start" >&2
    exit 1
fi

cat <<TEXT
Simulated game server listening on 127.0.0.1:$port.

The console window opens with the server's host, port and password filled in:
press Connect. Then try the Console tab (type "status" and press Return), or
give the server a label and press "Save to List" to keep it.
Close the window to stop the simulated server.
TEXT

VANTORELIX_PREFILL_HOST=127.0.0.1 VANTORELIX_PREFILL_PORT="$port" VANTORELIX_PREFILL_PASSWORD="$password" \
    "$console" &
console_pid=$!
status=0
wait "$console_pid" || status=$?
console_pid=""
echo "Window closed; stopping the simulated server."
exit "$status"
