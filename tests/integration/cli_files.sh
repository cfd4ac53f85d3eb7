#!/bin/sh
# caldera-cli exit codes (0 ok, 1 file problem, 2 usage), its one-line errors, and the hex round trip.
# usage: cli_files.sh CLI DATA_FOLDER WORK_FOLDER
cli=$1
data=$2
work=$3
failures=0
rm -rf "$work" && mkdir -p "$work" || exit 1

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect CODE STDERR_PATTERN ARGS...: exit code and a stderr line matching the pattern ("" = empty).
expect() {
    code=$1
    pattern=$2
    shift 2
    "$cli" "$@" >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq "$code" ] || fail "$* exited $got, expected $code"
    if [ -z "$pattern" ]; then
        [ ! -s "$work/err" ] || fail "$*: unexpected stderr: $(cat "$work/err")"
    else
        [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$*: stderr is not one line: $(cat "$work/err")"
        grep -q -- "$pattern" "$work/err" || fail "$*: stderr lacks '$pattern': $(cat "$work/err")"
    fi
}

for command in info hex unhex build; do
    expect 0 "" "$command" --help
    grep -q "^usage: caldera-cli $command" "$work/out" || fail "$command --help prints no usage"
done

expect 1 "cannot read $work/missing.syx: No such file" info "$work/missing.syx"
expect 1 "cannot read $work/missing.syx" hex "$work/missing.syx"
expect 1 "cannot read $work/missing.txt" unhex "$work/missing.txt" -o "$work/out.syx"
expect 1 "cannot write $work/no/out.syx" unhex "$data/cli_stream.txt" -o "$work/no/out.syx"
expect 1 "cannot read $work: is a folder" info "$work"

expect 2 "exactly one FILE" info
expect 2 "unknown option --xml" info "$data/cli_stream.syx" --xml
expect 2 "exactly one FILE" hex a b
expect 2 "missing -o OUT" unhex "$data/cli_stream.txt"
expect 2 "missing TEMPLATE" build
expect 2 "takes 2 argument" build "N 1n M %B3 %s" 0x300052
expect 2 "takes 1 argument" build "N 3n M %B3" 1 2
expect 2 "not an integer" build "N 3n M %B3" 30xx
expect 2 "0..15" build "N 3n M %B3" 1 --device 16
expect 2 "unknown command" frobnicate

# Hex text with mixed separators and lower case becomes the fixture's bytes; hex prints them back.
expect 0 "" unhex "$data/cli_stream.txt" -o "$work/round.syx"
cmp -s "$work/round.syx" "$data/cli_stream.syx" || fail "unhex FILE differs from the fixture"
"$cli" unhex -o "$work/stdin.syx" <"$data/cli_stream.txt" || fail "unhex from stdin failed"
cmp -s "$work/stdin.syx" "$data/cli_stream.syx" || fail "unhex - differs from the fixture"
"$cli" hex "$work/round.syx" >"$work/round.txt" || fail "hex failed"
"$cli" unhex "$work/round.txt" -o "$work/again.syx" || fail "unhex of hex output failed"
head -c 61 "$data/cli_stream.syx" >"$work/messages.syx"
cmp -s "$work/again.syx" "$work/messages.syx" || fail "hex then unhex lost message bytes"

# A failed write keeps the old file: the name leaves no room for the temporary file's suffix.
long="$work/$(printf '%250s' '' | tr ' ' a)"
printf 'old' >"$long"
expect 1 "cannot write $long" unhex "$data/cli_stream.txt" -o "$long"
[ "$(cat "$long")" = "old" ] || fail "a failed unhex changed the old output file"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all caldera-cli checks passed"
