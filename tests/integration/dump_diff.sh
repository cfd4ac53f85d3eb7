#!/bin/sh
# caldera-cli dump and diff on the neutral performance and on a copy with one changed parameter
# (part 2's volume set to 80 by a parameter change after the dump), and their usage errors.
# usage: dump_diff.sh CLI WORK_FOLDER
cli=$1
work=$2
failures=0
rm -rf "$work" && mkdir -p "$work" || exit 1

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect CODE STDERR_PATTERN ARGS...: exit code, nothing on stdout and one stderr line matching.
expect() {
    code=$1
    pattern=$2
    shift 2
    "$cli" "$@" >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq "$code" ] || fail "$* exited $got, expected $code"
    [ ! -s "$work/out" ] || fail "$*: printed $(cat "$work/out")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$*: stderr is not one line: $(cat "$work/err")"
    grep -q -- "$pattern" "$work/err" || fail "$*: stderr lacks '$pattern': $(cat "$work/err")"
}

"$cli" init-performance -o "$work/init.syx" || exit 1
cp "$work/init.syx" "$work/changed.syx" || exit 1
# F0 43 10 7F 00 31 01 0D 50 F7: part 2 volume 80.
printf '\360\103\020\177\000\061\001\015\120\367' >>"$work/changed.syx" || exit 1

"$cli" dump "$work/init.syx" >"$work/dump.txt" 2>"$work/err" || fail "dump exited $?"
[ ! -s "$work/err" ] || fail "dump wrote to stderr: $(cat "$work/err")"
for line in \
    'PerformanceSelection/Name = Init Perf (raw 73 110 105 116 32 80 101 114 102 32) @300000' \
    'Perf:Part[2]/Volume = 100 (raw 100) @31010D' \
    'Perf:Part[1]/Use = on (raw 1) @31001F' \
    'Perf:Part[1]/Key Range = C-2..G8 (raw 0 127) @310007' \
    'Perf:Common/Reverb = R3 Hall (raw 130) @300100' \
    'Reverb:R3 Hall/Reverb Time = 2.4s (raw 21) @300102'; do
    [ "$(grep -cxF -- "$line" "$work/dump.txt")" -eq 1 ] || fail "dump lacks the one line '$line'"
done
[ "$(grep -c '@31010D$' "$work/dump.txt")" -eq 1 ] || fail "part 2 volume is not listed once"

"$cli" dump --json "$work/init.syx" >"$work/dump.json" || fail "dump --json exited $?"
[ "$(sed -n 1p "$work/dump.json")" = "[" ] || fail "--json does not start an array"
[ "$(tail -n 1 "$work/dump.json")" = "]" ] || fail "--json does not end the array"
grep -qF '{"section": "Perf:Part", "part": 2, "title": "Volume", "address": "31010D", "raw": 100, "text": "100"}' \
    "$work/dump.json" || fail "--json lacks part 2 volume"
[ "$(($(wc -l <"$work/dump.json") - 2))" -eq "$(wc -l <"$work/dump.txt")" ] ||
    fail "--json and the text list differ in length"

"$cli" diff "$work/init.syx" "$work/init.syx" >"$work/same" 2>"$work/err"
[ $? -eq 0 ] || fail "diff of a file with itself did not exit 0"
[ ! -s "$work/same" ] && [ ! -s "$work/err" ] || fail "diff of a file with itself printed something"

"$cli" diff "$work/init.syx" "$work/changed.syx" >"$work/diff" 2>"$work/err"
[ $? -eq 1 ] || fail "diff of differing files did not exit 1"
[ "$(cat "$work/diff")" = "Perf:Part[2]/Volume: 100 -> 80" ] || fail "diff printed: $(cat "$work/diff")"
"$cli" diff "$work/changed.syx" "$work/init.syx" >"$work/diff" 2>"$work/err"
[ "$(cat "$work/diff")" = "Perf:Part[2]/Volume: 80 -> 100" ] || fail "reverse diff printed: $(cat "$work/diff")"

"$cli" dump --help >"$work/help" || fail "dump --help failed"
grep -q '^usage: caldera-cli dump FILE' "$work/help" || fail "dump --help prints no usage"
"$cli" diff --help >"$work/help" || fail "diff --help failed"
grep -q '1 something differs or a file cannot be read' "$work/help" || fail "diff --help does not explain exit 1"

expect 1 "cannot read $work/none.syx" dump "$work/none.syx"
expect 1 "cannot read $work/none.syx" diff "$work/init.syx" "$work/none.syx"
# Files with no performance in them: junk whose third byte looks like a command, and nothing.
printf '\022\064\020\177\000\060\000\016\100\367hello' >"$work/junk.syx" || exit 1
: >"$work/empty.syx"
expect 1 "$work/junk.syx: no Motif ES performance in it" dump "$work/junk.syx"
expect 1 "$work/empty.syx: no Motif ES performance in it" dump "$work/empty.syx"
expect 1 "$work/junk.syx: no Motif ES performance in it" diff "$work/junk.syx" "$work/empty.syx"

# A damaged block is read, and said to be damaged: the first name byte of block 2 changed.
cp "$work/init.syx" "$work/damaged.syx" || exit 1
printf 'J' | dd of="$work/damaged.syx" bs=1 seek=22 conv=notrunc 2>/dev/null || exit 1
"$cli" dump "$work/damaged.syx" >"$work/dump.txt" 2>"$work/err" || fail "dump of a damaged block exited $?"
[ "$(cat "$work/err")" = "caldera-cli: dump: warning: $work/damaged.syx: block 2 (30 00 00): wrong checksum" ] ||
    fail "dump of a damaged block warned: $(cat "$work/err")"
grep -qxF 'PerformanceSelection/Name = Jnit Perf (raw 74 110 105 116 32 80 101 114 102 32) @300000' \
    "$work/dump.txt" || fail "dump of a damaged block does not show its data"

expect 2 "give one FILE" dump
expect 2 "unexpected argument --xml" dump "$work/init.syx" --xml
expect 2 "give two files A and B" diff "$work/init.syx"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all dump and diff checks passed"
