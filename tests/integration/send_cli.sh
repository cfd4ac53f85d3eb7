#!/bin/sh
# caldera-cli send: exit codes (1 file or port problem, 2 usage) and its one-line errors.
# usage: send_cli.sh CLI DATA_FOLDER WORK_FOLDER
cli=$1
data=$2
work=$3
failures=0
rm -rf "$work" && mkdir -p "$work" || exit 1

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect CODE STDERR_PATTERN ARGS...: exit code and one stderr line matching the pattern.
expect() {
    code=$1
    pattern=$2
    shift 2
    "$cli" "$@" >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq "$code" ] || fail "$* exited $got, expected $code"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$*: stderr is not one line: $(cat "$work/err")"
    grep -q -- "$pattern" "$work/err" || fail "$*: stderr lacks '$pattern': $(cat "$work/err")"
}

"$cli" send --help >"$work/out" 2>&1 || fail "send --help failed"
grep -q "^usage: caldera-cli send FILE --out PORT" "$work/out" || fail "send --help prints no usage"

expect 1 'no MIDI output port named "Nowhere 9"' send "$data/cli_stream.syx" --out "Nowhere 9"
expect 1 "cannot read $work/missing.syx" send "$work/missing.syx" --out "Nowhere 9"
# Nothing framed as a Motif ES message (F0 43 .. 7F 00 .. F7) is nothing to send.
printf '\022\064\020\177\000\060\000\016\100\367' >"$work/junk.syx" || exit 1
: >"$work/empty.syx"
expect 1 "junk.syx: no Motif ES message in it" send "$work/junk.syx" --out "Nowhere 9"
expect 1 "empty.syx: no Motif ES message in it" send "$work/empty.syx" --out "Nowhere 9"
expect 2 "--interval takes a number of milliseconds" send "$data/cli_stream.syx" --out x \
    --interval fast
expect 2 "unknown or incomplete option --out" send "$data/cli_stream.syx" --out
expect 2 "takes one file" send a b --out x

[ "$failures" -eq 0 ] || exit 1
echo "all send checks passed"
