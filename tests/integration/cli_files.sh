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

# unhex is strict: each token is one or two hex digits, 0x allowed; anything else names its place
# and writes nothing. Rows: text | line and column of the first bad token.
n=0
while IFS='|' read -r text place; do
    n=$((n + 1))
    printf "$text" >"$work/bad$n.txt"
    expect 1 "bad$n.txt: $place: " unhex "$work/bad$n.txt" -o "$work/bad$n.syx"
    [ ! -e "$work/bad$n.syx" ] || fail "unhex of bad text $n wrote a file"
done <<'ROWS'
hello|line 1, column 1
F0 1G F7|line 1, column 4
F0 43\n  123 F7|line 2, column 3
F0 0x F7|line 1, column 4
\001\002\003|line 1, column 1
ROWS
printf '0xF0 7 0X43\tf7\n' >"$work/prefixed.txt"
expect 0 "" unhex "$work/prefixed.txt" -o "$work/prefixed.syx"
[ "$(od -An -tx1 "$work/prefixed.syx" | tr -d ' \n')" = "f00743f7" ] ||
    fail "unhex of 0x tokens gave $(od -An -tx1 "$work/prefixed.syx")"

# A pipe reads like a file.
"$cli" info "$data/cli_stream.syx" >"$work/info.file" || fail "info of the fixture failed"
cat "$data/cli_stream.syx" | "$cli" info /dev/stdin >"$work/info.pipe" 2>"$work/err" ||
    fail "info of a pipe failed: $(cat "$work/err")"
cmp -s "$work/info.file" "$work/info.pipe" || fail "info of a pipe differs from info of the file"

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
