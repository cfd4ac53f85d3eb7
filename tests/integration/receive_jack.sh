#!/bin/sh
# caldera-cli receive from caldera-sim over a JACK server: the dump arrives complete by
# caldera-cli info. Skipped (77) when no JACK server answers, unless REQUIRE_JACK=1.
# usage: receive_jack.sh CLI SIM WORK_FOLDER
cli=$1
sim=$2
work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1

export JACK_NO_START_SERVER=1
if [ -z "$JACK_DEFAULT_SERVER" ] || ! jack_lsp >/dev/null 2>&1; then
    if [ "$REQUIRE_JACK" = 1 ]; then
        echo "FAIL: no JACK server answers, and REQUIRE_JACK=1"
        exit 1
    fi
    echo "no JACK server answers; skipped"
    exit 77
fi

# start_sim NAME [ARGS...]: caldera-sim on JACK under NAME, waiting for its ready line.
start_sim() {
    sim_name=$1
    shift
    "$sim" --api jack --name "$sim_name" "$@" >"$work/sim.out" 2>"$work/sim.err" &
    sim_pid=$!
    tries=0
    until grep -q "ready" "$work/sim.out"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 300 ] || ! kill -0 "$sim_pid" 2>/dev/null; then
            echo "FAIL: caldera-sim never said ready: $(cat "$work/sim.out" "$work/sim.err")"
            stop_sim
            exit 1
        fi
        sleep 0.1
    done
}
stop_sim() {
    kill -TERM "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
}

name="caldera-receive-$$"
start_sim "$name"
"$cli" receive --in "JACK: $name Out:out" --out "JACK: $name In:in" -o "$work/jack.prf" \
    --timeout 5000 >"$work/out" 2>"$work/err"
code=$?
stop_sim
if [ "$code" -ne 0 ]; then
    echo "FAIL: receive over JACK exited $code: $(cat "$work/err")"
    exit 1
fi
"$cli" info --json "$work/jack.prf" >"$work/info" || { echo "FAIL: info failed"; exit 1; }
if [ "$(grep -o '"kind":"bulk"' "$work/info" | wc -l)" -ne 21 ] || grep -q '"bad"' "$work/info"; then
    echo "FAIL: the dump over JACK is not complete: $(cat "$work/info")"
    exit 1
fi

# receive_from NAME TIMEOUT: caldera-cli receive from the caldera-sim named NAME into none.prf.
receive_from() {
    "$cli" receive --in "JACK: $1 Out:out" --out "JACK: $1 In:in" -o "$work/none.prf" \
        --timeout "$2" >"$work/out" 2>"$work/err"
}

# A misbehaving instrument gets its own clear error and no file. Rows: fault | time to wait for
# the answer (ms; short only where nothing comes, long enough for a loaded machine elsewhere) | error.
while IFS='|' read -r fault timeout error; do
    name="caldera-$fault-$$"
    start_sim "$name" --fault "$fault"
    receive_from "$name" "$timeout"
    code=$?
    stop_sim
    expected=$(printf '%s' "$error" | sed "s/NAME/$name/")
    if [ "$code" -ne 1 ] || ! grep -qF -- "$expected" "$work/err"; then
        echo "FAIL: receive with --fault $fault exited $code: $(cat "$work/err")"
        exit 1
    fi
    [ ! -e "$work/none.prf" ] || { echo "FAIL: --fault $fault: a file was written"; exit 1; }
done <<'ROWS'
voice-mode|5000|the instrument on JACK: NAME Out:out is in Voice mode; switch it to Performance mode
other-model|5000|the instrument on JACK: NAME Out:out is not a Motif ES (it answered F0 7E 7F 06 02 43 00 41 40 05
silence|500|no answer from the instrument on JACK: NAME Out:out within 500 ms
repeat-block|5000|block 310000 arrived a second time; nothing written
bad-checksum|5000|damaged block at 310000
ROWS

# SIGTERM ends a waiting receive with its JACK client closed: nothing of it stays on the server
# for the next client to wait for. (A shell starts background commands with SIGINT ignored, so
# SIGINT, which takes the same way out, is not tried here.)
name="caldera-signal-$$"
start_sim "$name" --fault silence
"$cli" receive --in "JACK: $name Out:out" --out "JACK: $name In:in" -o "$work/none.prf" \
    --timeout 60000 >"$work/out" 2>"$work/err" &
cli_pid=$!
tries=0
until jack_lsp 2>/dev/null | grep -q '^caldera-cli'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ]; then
        echo "FAIL: caldera-cli receive never showed its JACK ports"
        kill -KILL "$cli_pid"
        stop_sim
        exit 1
    fi
    sleep 0.1
done
kill -TERM "$cli_pid"
wait "$cli_pid"
code=$?
stop_sim
if [ "$code" -ne 143 ] || ! grep -q "receive: stopped by SIGTERM; ports closed" "$work/err"; then
    echo "FAIL: receive stopped by SIGTERM exited $code: $(cat "$work/err")"
    exit 1
fi
if jack_lsp 2>/dev/null | grep -q '^caldera-cli'; then
    echo "FAIL: SIGTERM left caldera-cli ports behind: $(jack_lsp | grep '^caldera-cli')"
    exit 1
fi
echo "received a complete performance from caldera-sim over JACK; faults and signals are reported"
