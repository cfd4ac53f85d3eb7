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

# In Voice mode the instrument does not answer a request of the performance edit buffer.
printf '\360\103\020\177\000\012\000\001\000\367' >"$work/voice-mode.syx"
name="caldera-voice-$$"
start_sim "$name" --state "$work/voice-mode.syx"
"$cli" receive --in "JACK: $name Out:out" --out "JACK: $name In:in" -o "$work/none.prf" \
    --timeout 500 >"$work/out" 2>"$work/err"
code=$?
stop_sim
if [ "$code" -ne 1 ] ||
    ! grep -q "no answer from the instrument on JACK: $name Out:out within 500 ms" "$work/err"; then
    echo "FAIL: receive from an instrument in Voice mode exited $code: $(cat "$work/err")"
    exit 1
fi
[ ! -e "$work/none.prf" ] || { echo "FAIL: a file was written without an answer"; exit 1; }
echo "received a complete performance from caldera-sim over JACK; no answer is reported"
