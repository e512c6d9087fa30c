#!/usr/bin/env bash
# make install and make uninstall in a scratch copy of the tree, into a DESTDIR: exactly the player,
# its manual page, its desktop entry and icons, the cartridge image and the page go in, all but the
# player 0644, the player runs with the checkout moved away, man renders the page
# without a warning, and uninstall takes out what install put in.
# Usage: install_test.sh SOURCE_DIR PLAYER_TEST
set -u
source_dir=$1 player_test=$2
# Builds run from here must not inherit the make that started the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL

fail() {
    echo "FAIL: $*"
    exit 1
}

# Under the test's own directory, so that the scratch build stays in the build tree.
dir=$(mktemp -d "$PWD/install scratch.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/tree"
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$dir/tree" -xf - ||
    fail "could not copy $source_dir"
dest="$dir/dest dir"
files() { (cd "$dest" && find . ! -type d | sort); }

(cd "$dir/tree" && make install DESTDIR="$dest" PREFIX=/usr) >"$dir/out" 2>&1 ||
    fail "make install failed: $(tail -5 "$dir/out")"
wanted=$( (printf '%s\n' ./usr/games/tolvane-play ./usr/share/applications/tolvane.desktop \
    ./usr/share/games/tolvane/tolvane.gba ./usr/share/icons/hicolor/{192x192,512x512}/apps/tolvane.png \
    ./usr/share/man/man6/tolvane-play.6
    cd "$dir/tree/build/web" && ls | sed 's|^|./usr/share/games/tolvane/web/|') | sort)
[ "$(files)" = "$wanted" ] || fail "make install put in place: $(files)"
player="$dest/usr/games/tolvane-play" page="$dest/usr/share/man/man6/tolvane-play.6"
modes=$(cd "$dest" && find . ! -type d -printf '%m %p\n')
[ "$(grep -v ' ./usr/games/' <<<"$modes" | cut -d' ' -f1 | sort -u) $(stat -c %a "$player")" = "644 755" ] ||
    fail "modes other than 644 for the data and 755 for the player: $modes"
cmp -s "$dest/usr/share/games/tolvane/web/index.html" "$dir/tree/build/web/index.html" ||
    fail "the installed page differs from the built one"

mv "$dir/tree" "$dir/moved away"
"$player" --help >"$dir/help" 2>&1 || fail "--help failed: $(cat "$dir/help")"
grep -q "^Controls" "$dir/help" || fail "--help: $(cat "$dir/help")"
version=$("$player" --version) || fail "--version failed"
case $version in "tolvane-play "?*) ;; *) fail "--version printed \"$version\"" ;; esac
bash "$player_test" play "$player" || fail "the installed player does not play"

# The page, as man shows it: no warning, and each line of --help's controls in it.
LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings --nh --nj -l "$page" >"$dir/page" 2>"$dir/warnings" ||
    fail "man failed: $(cat "$dir/warnings")"
[ -s "$dir/warnings" ] && fail "man warned: $(cat "$dir/warnings")"
tr -s ' \n' '  ' <"$dir/page" >"$dir/page-text"
awk '/^Controls/ { on = 1; next } on && /^$/ { exit } on' "$dir/help" | sed -E 's/^ +//; s/  +/\t/g' >"$dir/controls"
[ -s "$dir/controls" ] || fail "--help lists no controls"
while IFS=$'\t' read -r buttons keys action; do
    [ -n "$action" ] || { action=$keys keys=$buttons buttons=; }
    entry="$keys ${buttons:+$buttons: }$action"
    grep -qF -- "$entry" "$dir/page-text" || fail "the manual page lacks \"$entry\""
done <"$dir/controls"
for heading in OPTIONS ENVIRONMENT "EXIT STATUS" --version NO_COLOR TERM; do
    grep -qF -- "$heading" "$dir/page" || fail "the manual page lacks $heading"
done

(cd "$dir/moved away" && make uninstall DESTDIR="$dest" PREFIX=/usr) >"$dir/out" 2>&1 ||
    fail "make uninstall failed: $(tail -5 "$dir/out")"
[ -z "$(files)" ] || fail "make uninstall left: $(files)"
echo "ok: install"
