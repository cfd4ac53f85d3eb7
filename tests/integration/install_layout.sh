#!/bin/sh
# `cmake --install` of a built tree into a scratch prefix: the usual layout, nothing more (no test
# or bench programs), and the installed programs run and find their data.
#   install_layout.sh BUILD_DIR SCRATCH APP_ID VERSION
set -eu
build=$1 scratch=$2 id=$3 version=$4
rm -rf "$scratch"
cmake --install "$build" --prefix "$scratch/usr" >/dev/null

expected="usr/bin/caldera
usr/bin/caldera-cli
usr/bin/caldera-sim
usr/share/applications/$id.desktop
usr/share/caldera/manual.pdf
usr/share/icons/hicolor/128x128/apps/caldera.png
usr/share/icons/hicolor/16x16/apps/caldera.png
usr/share/icons/hicolor/24x24/apps/caldera.png
usr/share/icons/hicolor/256x256/apps/caldera.png
usr/share/icons/hicolor/32x32/apps/caldera.png
usr/share/icons/hicolor/48x48/apps/caldera.png
usr/share/icons/hicolor/64x64/apps/caldera.png
usr/share/man/man1/caldera-cli.1
usr/share/man/man1/caldera-sim.1
usr/share/man/man1/caldera.1
usr/share/metainfo/$id.metainfo.xml"
actual=$(cd "$scratch" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
expected=$(echo "$expected" | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    echo "installed files differ from the layout:"
    echo "$expected" >"$scratch/expected"
    echo "$actual" >"$scratch/actual"
    diff "$scratch/expected" "$scratch/actual" || true
    exit 1
fi

# Each icon is as large as its folder says; a PNG header holds width and height at bytes 16..23.
for icon in "$scratch"/usr/share/icons/hicolor/*/apps/caldera.png; do
    n=$(basename "$(dirname "$(dirname "$icon")")" | cut -dx -f1)
    want=$(printf '%08x%08x' "$n" "$n")
    got=$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')
    [ "$got" = "$want" ] || { echo "$icon: header size $got, expected $want"; exit 1; }
done

# The installed programs run from the prefix; the man pages name every caldera-cli command.
for p in caldera caldera-cli caldera-sim; do
    out=$("$scratch/usr/bin/$p" --version)
    [ "$out" = "$p $version" ] || { echo "$p --version: \"$out\""; exit 1; }
done
commands=$("$scratch/usr/bin/caldera-cli" --help | sed -n '/^commands:/,$p' | awk 'NR > 1 {print $1}')
[ -n "$commands" ] || { echo "caldera-cli --help lists no commands"; exit 1; }
for c in $commands; do
    c_roff=$(echo "$c" | sed 's/-/\\\\-/g')
    grep -q "^\.SS $c_roff\$" "$scratch/usr/share/man/man1/caldera-cli.1" ||
        { echo "caldera-cli.1 lacks the command $c"; exit 1; }
done
grep -q '^\.SH NAME' "$scratch/usr/share/man/man1/caldera.1"
# The AppStream file's launchable is the installed desktop entry.
if command -v appstreamcli >/dev/null; then
    appstreamcli validate-tree --no-net "$scratch" >"$scratch/validate-tree.log" ||
        { cat "$scratch/validate-tree.log"; exit 1; }
fi
echo "install layout ok"
