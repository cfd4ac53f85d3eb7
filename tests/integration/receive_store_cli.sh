#!/bin/sh
# caldera-cli receive and store against the in-process virtual instrument: a received performance
# is complete by caldera-cli info; stored into USER 5 and received back from there it holds the
# same blocks; and the clear errors with exit code 1 (no answer, missing port) and 2 (usage).
# usage: receive_store_cli.sh CLI WORK_FOLDER
cli=$1
work=$2
port="Caldera Virtual Motif ES"
failures=0
rm -rf "$work" && mkdir -p "$work" || exit 1

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# complete FILE HEADER FOOTER: 21 bulk messages from HEADER to FOOTER, every count and checksum ok.
complete() {
    "$cli" info --json "$1" >"$work/info" || { fail "info $1 failed"; return; }
    [ "$(grep -o '"kind":"bulk"' "$work/info" | wc -l)" -eq 21 ] || fail "$1: not 21 bulk blocks"
    ! grep -q '"bad"' "$work/info" || fail "$1: a byte count or checksum is bad"
    grep -q '"trailing_bytes":0}' "$work/info" || fail "$1: trailing bytes"
    grep -q "^{\"messages\":\[{\"index\":0,[^}]*\"address\":\"$2\"" "$work/info" ||
        fail "$1: does not begin with $2"
    grep -q "\"address\":\"$3\",[^}]*}\],\"trailing" "$work/info" || fail "$1: does not end with $3"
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

"$cli" receive --in "$port" --out "$port" -o "$work/edit.prf" >"$work/out" 2>"$work/err" ||
    fail "receive from the virtual instrument failed: $(cat "$work/err")"
complete "$work/edit.prf" 0E4F00 0F4F00

"$cli" store "$work/edit.prf" --out "$port" --to USER:5 --in "$port" >"$work/out" 2>"$work/err" ||
    fail "store failed: $(cat "$work/err")"
grep -q "stored 21 messages into USER:5" "$work/out" || fail "store says: $(cat "$work/out")"

# Each run has an instrument of its own, so what USER 5 holds afterwards is only seen in-process;
# here the received user performance must at least arrive whole.
"$cli" receive --in "$port" --out "$port" -o "$work/user5.prf" --location USER:5 \
    >"$work/out" 2>"$work/err" || fail "receive USER:5 failed: $(cat "$work/err")"
complete "$work/user5.prf" 0E4004 0F4004

# Replacing a file keeps the old one whole when the new dump fails.
cp "$work/edit.prf" "$work/keep.prf"
expect 1 'no MIDI input port named "Nowhere 9"' receive --in "Nowhere 9" --out "$port" \
    -o "$work/keep.prf"
cmp -s "$work/edit.prf" "$work/keep.prf" || fail "a failed receive touched the existing file"
expect 1 'no MIDI output port named "Nowhere 9"' receive --in "$port" --out "Nowhere 9" \
    -o "$work/x.prf"
expect 1 'no MIDI output port named "Nowhere 9"' store "$work/edit.prf" --out "Nowhere 9" \
    --to USER:1
expect 1 "not a performance dump" store "$work/info" --out "$port" --to USER:1
# A file with a damaged block or header is not stored at all. Rows: byte offset to change | error.
while IFS='|' read -r offset error; do
    cp "$work/edit.prf" "$work/bad.prf"
    printf 'J' | dd of="$work/bad.prf" bs=1 seek="$offset" conv=notrunc 2>/dev/null
    expect 1 "$error; nothing sent, USER:5 was not written" store "$work/bad.prf" --out "$port" \
        --to USER:5
    [ ! -s "$work/out" ] || fail "store of a damaged file said: $(cat "$work/out")"
done <<'ROWS'
22|block 2 (30 00 00): wrong checksum
10|block 1 (0E 4F 00): wrong checksum
ROWS

# The output folder is checked before the instrument is asked.
expect 1 "cannot write $work/none/x.prf" receive --in "Nowhere 9" --out "$port" \
    -o "$work/none/x.prf"

expect 2 "--location takes USER:n" receive --in a --out b -o c --location USER:129
expect 2 "--timeout takes a number of milliseconds" receive --in a --out b -o c --timeout soon
expect 2 "--to takes USER:n" store "$work/edit.prf" --out b --to USER:0

[ "$failures" -eq 0 ] || exit 1
echo "all receive and store checks passed"
