#!/bin/sh
# caldera-cli init-performance: the neutral performance as hex text and as a .syx file, both holding
# the same 22 messages (header 0E 4F 00, 20 blocks, footer 0F 4F 00) with correct byte counts and
# checksums, and its usage errors.
# usage: init_performance.sh CLI WORK_FOLDER
cli=$1
work=$2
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

"$cli" init-performance --help >"$work/help" || fail "--help failed"
grep -q '^usage: caldera-cli init-performance' "$work/help" || fail "--help prints no usage"

"$cli" init-performance --hex >"$work/init.txt" 2>"$work/err" || fail "--hex failed"
[ ! -s "$work/err" ] || fail "--hex wrote to stderr: $(cat "$work/err")"
[ "$(wc -l <"$work/init.txt")" -eq 22 ] || fail "--hex printed $(wc -l <"$work/init.txt") lines"
[ "$(sed -n 1p "$work/init.txt")" = "F0 43 00 7F 00 00 00 0E 4F 00 23 F7" ] ||
    fail "first line is not the header 0E 4F 00: $(sed -n 1p "$work/init.txt")"
sed -n 2p "$work/init.txt" | grep -q '^F0 43 00 7F 00 00 65 30 00 00 49 6E 69 74 20 50 65 72 66 20 ' ||
    fail "second line is not the common block named Init Perf"
[ "$(sed -n 22p "$work/init.txt")" = "F0 43 00 7F 00 00 00 0F 4F 00 22 F7" ] ||
    fail "last line is not the footer 0F 4F 00: $(sed -n 22p "$work/init.txt")"

"$cli" init-performance -o "$work/init.syx" >"$work/out" 2>"$work/err" || fail "-o failed"
[ ! -s "$work/out" ] || fail "-o without --hex printed to stdout"
[ "$(wc -c <"$work/init.syx")" -eq 1075 ] || fail "init.syx has $(wc -c <"$work/init.syx") bytes"
"$cli" hex "$work/init.syx" >"$work/again.txt" || fail "hex of init.syx failed"
cmp -s "$work/init.txt" "$work/again.txt" || fail "the .syx file and --hex differ"
"$cli" info "$work/init.syx" >"$work/info" || fail "info of init.syx failed"
[ "$(grep -c ' bulk .* ok  *ok$' "$work/info")" -eq 22 ] ||
    fail "not every message is a bulk block with a good byte count and checksum: $(cat "$work/info")"

"$cli" init-performance --hex --output "$work/both.syx" >"$work/both.txt" || fail "-o --hex failed"
cmp -s "$work/both.syx" "$work/init.syx" || fail "-o with --hex wrote another file"
cmp -s "$work/both.txt" "$work/init.txt" || fail "--hex with -o printed other text"

expect 2 "give -o FILE or --hex" init-performance
expect 2 "unknown argument --syx" init-performance --syx
expect 2 "-o needs exactly one FILE" init-performance -o
expect 1 "cannot write $work/no/init.syx" init-performance -o "$work/no/init.syx"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all init-performance checks passed"
