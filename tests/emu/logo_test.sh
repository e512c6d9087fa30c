#!/bin/sh
# The logo in the cartridge image.
#   logo_test.sh image MKIMAGE OBJCOPY ELF: the image builder on its own: where the bytes land,
#     what it takes them from, and what each bad logo is told; a bad one leaves no image behind.
#   logo_test.sh make SOURCE_DIR: make rom LOGO=... in a scratch copy of the tree, whose path has a
#     space: the logo stays for later plain builds until LOGO= removes it, and a path is taken as
#     it is, spaces, $, $(...) and newlines all; a build with nothing changed leaves the image as it was.
set -u
mode=$1
shift
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# Builds run from here must not inherit the make that started the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL LOGO

# The 156 bytes at offset 4 of an image, as hex.
logo_area() { od -An -v -tx1 -j4 -N156 -- "$1" | tr -d ' \n'; }
bytes_of() { od -An -v -tx1 -j"$2" -N156 -- "$1" | tr -d ' \n'; }
zero_area=$(printf '%0312d' 0)

case $mode in
image)
    mkimage=$1 objcopy=$2 elf=$3
    [ -f "$elf" ] || { echo "no $elf: run make rom" >&2; exit 1; }
    dir=$(mktemp -d)
    trap 'chmod -R u+rwX "$dir"; rm -rf "$dir"' EXIT
    build() { sh "$mkimage" "$objcopy" "$elf" "$@"; }

    build "$dir/plain.gba" >"$dir/out" || fail "image without a logo"
    [ "$(logo_area "$dir/plain.gba")" = "$zero_area" ] || fail "logo area not zero"
    grep -q "carries no logo" "$dir/out" || fail "no word that the image carries no logo: $(cat "$dir/out")"

    # A logo file, and cartridge images of 160 bytes and more, under names with spaces.
    mkdir "$dir/with space"
    head -c 156 /dev/urandom >"$dir/with space/my logo.bin"
    head -c 160 /dev/urandom >"$dir/with space/short cart.gba"
    head -c 4096 /dev/urandom >"$dir/with space/cart.gba"
    for source in "my logo.bin|0" "short cart.gba|4" "cart.gba|4"; do
        logo="$dir/with space/${source%|*}" offset=${source#*|}
        build "$dir/logo.gba" "$logo" >"$dir/out" || { fail "image with the logo from $logo"; continue; }
        [ "$(logo_area "$dir/logo.gba")" = "$(bytes_of "$logo" "$offset")" ] ||
            fail "the image's logo is not bytes $offset-$((offset + 155)) of $logo"
        cmp -s -n 4 "$dir/plain.gba" "$dir/logo.gba" || fail "entry branch changed by the logo from $logo"
        cmp -s -i 160:160 "$dir/plain.gba" "$dir/logo.gba" || fail "bytes after the logo changed by $logo"
        grep -qF "carries the logo, from" "$dir/out" || fail "no word of the logo from $logo: $(cat "$dir/out")"
    done

    head -c 155 /dev/urandom >"$dir/155.bin"
    head -c 157 /dev/urandom >"$dir/157.bin"
    head -c 159 /dev/urandom >"$dir/159.bin"
    head -c 156 /dev/zero >"$dir/zero.bin"
    head -c 4096 /dev/zero >"$dir/zero.gba"
    head -c 156 /dev/urandom >"$dir/locked.bin"
    chmod 000 "$dir/locked.bin"
    # Root reads any file; without its capabilities, it reads as the owner does.
    unreadable=
    if [ "$(id -u)" != 0 ]; then
        unreadable="$dir/locked.bin|cannot be read: Permission denied|156 bytes"
    elif setpriv --bounding-set=-all --inh-caps=-all true 2>/dev/null; then
        unreadable="$dir/locked.bin|cannot be read: Permission denied|156 bytes|setpriv --bounding-set=-all --inh-caps=-all"
    else
        echo "note: as root without setpriv, the unreadable logo is not tried" >&2
    fi
    # Each bad logo: what the message must say, and the command to run the builder with.
    while IFS='|' read -r logo says also runner; do
        [ -n "$logo" ] || continue
        cp "$dir/plain.gba" "$dir/out.gba"
        if $runner sh "$mkimage" "$objcopy" "$elf" "$dir/out.gba" "$logo" >/dev/null 2>"$dir/err"; then
            fail "accepted logo $logo"
        fi
        grep -qF -- "$says" "$dir/err" || fail "logo $logo: the message does not say \"$says\": $(cat "$dir/err")"
        [ -z "$also" ] || grep -qF -- "$also" "$dir/err" || fail "logo $logo: the message does not say \"$also\": $(cat "$dir/err")"
        [ ! -e "$dir/out.gba" ] || fail "image left behind for logo $logo"
        [ ! -e "$dir/out.gba.tmp" ] || fail "temporary image left behind for logo $logo"
    done <<EOF
$dir/missing.bin|logo file not found
$dir|is a directory
/dev/null|is not a regular file
$dir/155.bin|has 155 bytes
$dir/157.bin|has 157 bytes
$dir/159.bin|has 159 bytes
$dir/zero.bin|all zero
$dir/zero.gba|all zero
$dir/out.gba|the image being built
$unreadable
EOF
    ;;
make)
    source_dir=$1
    # Under the test's own directory, so that the scratch build stays in the build tree.
    dir=$(mktemp -d "$PWD/logo scratch.XXXXXX")
    trap 'rm -rf "$dir"' EXIT
    mkdir "$dir/tree" "$dir/logo dir"
    tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$dir/tree" -xf - ||
        { echo "could not copy $source_dir" >&2; exit 1; }
    head -c 156 /dev/urandom >"$dir/logo dir/my logo.bin"
    head -c 1024 /dev/urandom >"$dir/logo dir/cart image.gba"
    # A name that make and a shell would expand, with a newline in it.
    nl='
'
    dollar="$dir/logo dir/a\$b \$(touch made)\$(shell touch made)\$\$;\"'\\x$nl.bin"
    head -c 156 /dev/urandom >"$dollar"
    image="$dir/tree/build/tolvane.gba"
    logo=$(bytes_of "$dir/logo dir/my logo.bin" 0)
    cart=$(bytes_of "$dir/logo dir/cart image.gba" 4)
    literal=$(bytes_of "$dollar" 0)

    # Each step: the make command line (from the scratch tree), the logo area it must leave, and
    # what make rom must say about it.
    step() {
        what=$1 area=$2 says=$3
        shift 3
        if ! (cd "$dir/tree" && make "$@") >"$dir/out" 2>&1; then
            fail "$what: make $* failed: $(tail -5 "$dir/out")"
            return
        fi
        [ "$(logo_area "$image")" = "$area" ] || fail "$what: the image's logo area is wrong after make $*"
        grep -qF -- "$says" "$dir/out" || fail "$what: make $* did not say \"$says\": $(tail -5 "$dir/out")"
    }
    step "a logo file with spaces in its path" "$logo" "carries the logo, from the logo file" \
        rom "LOGO=$dir/logo dir/my logo.bin"
    step "a plain build after it" "$logo" "carries the logo" rom
    step "a relative path to a cartridge image" "$cart" "carries the logo, from the cartridge image" \
        rom "LOGO=../logo dir/cart image.gba"
    step "a plain build after it" "$cart" "carries the logo" rom
    step "a path with \$, \$(...), quotes and a newline" "$literal" "carries the logo, from the logo file" \
        rom "LOGO=$dollar"
    step "a plain build after it" "$literal" "carries the logo" rom
    for made in "$dir/tree/made" "$dir/logo dir/made"; do
        [ ! -e "$made" ] || fail "a command in the logo's path ran"
    done
    step "LOGO= with no value" "$zero_area" "carries no logo" rom LOGO=
    step "a plain build after it" "$zero_area" "carries no logo" rom
    was=$(stat -c '%i %Y %s' "$image")
    sleep 1
    step "a build with nothing changed" "$zero_area" "carries no logo" rom
    [ "$(stat -c '%i %Y %s' "$image")" = "$was" ] || fail "a build with nothing changed wrote the image anew"
    if (cd "$dir/tree" && make rom "LOGO=../logo dir/a \$(touch made).bin") >"$dir/out" 2>&1; then
        fail "make rom took a path that is not there"
    fi
    grep -qF "logo file not found: $dir/tree/../logo dir/a \$(touch made).bin" "$dir/out" ||
        fail "make rom LOGO=MISSING: $(tail -5 "$dir/out")"
    [ ! -e "$image" ] || fail "make rom LOGO=MISSING left an image behind"
    if (cd "$dir/tree" && make rom "LOGO=$dir/logo dir") >"$dir/out" 2>&1; then
        fail "make rom took a directory as the logo"
    fi
    grep -qF "is a directory" "$dir/out" || fail "make rom LOGO=DIRECTORY: $(tail -5 "$dir/out")"
    [ ! -e "$image" ] || fail "make rom LOGO=DIRECTORY left an image behind"
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

[ "$failures" -eq 0 ]
