#!/usr/bin/env bash
# `make run`: starts the simulated game server on a free port of 127.0.0.1,
# shows what the command-line client prints for "teamstatus" and
# "sv_hostname", then stops the server. Nothing is left running, also when
# interrupted.
set -euo pipefail

build_dir="${1:-build/release}"
sim="$build_dir/tools/sim/vantorelix-sim"
rcon="$build_dir/tools/rcon/vantorelix-rcon"

work_dir="$(mktemp -d)"
sim_pid=""

stop_sim() {
    if [[ -n "$sim_pid" ]] && kill -0 "$sim_pid" 2>/dev/null; then
        kill -TERM "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    sim_pid=""
}
cleanup() {
    stop_sim
    rm -rf "$work_dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A fresh password per run, handed over in a private file and the client's
# environment, never on a command line that the process list shows.
password="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
printf '%s\n' "$password" > "$work_dir/password"

"$sim" --port 0 --password-file "$work_dir/password" > "$work_dir/sim.out" &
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
echo "Simulated server on 127.0.0.1:$port"

for command in teamstatus sv_hostname; do
    echo
    echo "\$ vantorelix-rcon 127.0.0.1 $port $command"
    VANTORELIX_RCON_PASSWORD="$password" "$rcon" 127.0.0.1 "$port" "$command"
done

stop_sim
