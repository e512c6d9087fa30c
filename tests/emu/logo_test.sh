#!/bin/sh
# make rom LOGO=FILE: the logo lands at offsets 4-159; a missing file or one of another size
# fails and leaves no image behind.  usage: logo_test.sh MKIMAGE OBJCOPY ELF
set -u
mkimage=$1 objcopy=$2 elf=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[ -f "$elf" ] || { echo "no $elf: run make rom" >&2; exit 1; }

sh "$mkimage" "$objcopy" "$elf" "$dir/plain.gba" || fail "image without a logo"
[ "$(od -An -v -tx1 -j4 -N156 "$dir/plain.gba" | tr -d ' \n' | tr -d 0)" = "" ] || fail "logo area not zero"

head -c 156 /dev/urandom >"$dir/logo.bin"
sh "$mkimage" "$objcopy" "$elf" "$dir/logo.gba" "$dir/logo.bin" || fail "image with a 156-byte logo"
cmp -s -i 0:4 -n 156 "$dir/logo.bin" "$dir/logo.gba" || fail "logo bytes not at offset 4"
cmp -s -n 4 "$dir/plain.gba" "$dir/logo.gba" || fail "entry branch changed by the logo"
cmp -s -i 160:160 "$dir/plain.gba" "$dir/logo.gba" || fail "bytes after the logo changed"

head -c 155 /dev/urandom >"$dir/short.bin"
head -c 157 /dev/urandom >"$dir/long.bin"
for logo in "$dir/missing.bin" "$dir/short.bin" "$dir/long.bin" "$dir"; do
    cp "$dir/plain.gba" "$dir/out.gba"
    if sh "$mkimage" "$objcopy" "$elf" "$dir/out.gba" "$logo" 2>"$dir/err"; then
        fail "accepted logo $logo"
    fi
    [ -s "$dir/err" ] || fail "no message for logo $logo"
    [ ! -e "$dir/out.gba" ] || fail "image left behind for logo $logo"
    [ ! -e "$dir/out.gba.tmp" ] || fail "temporary image left behind for logo $logo"
done

[ "$failures" -eq 0 ]
