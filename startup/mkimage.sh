#!/bin/sh
# Turns the linked program into the raw cartridge image, optionally with the logo bitmap.
# usage: mkimage.sh OBJCOPY ELF IMAGE [LOGO]; on any error no image is left behind.
set -u
objcopy=$1 elf=$2 image=$3 logo=${4:-}
tmp="$image.tmp"

fail() {
    rm -f "$tmp" "$image"
    echo "error: $*" >&2
    exit 1
}

rm -f "$tmp"
if [ -n "$logo" ]; then
    [ -f "$logo" ] || fail "logo file not found: $logo"
    size=$(wc -c <"$logo")
    [ "$size" -eq 156 ] || fail "logo file $logo has $size bytes; the header's logo bitmap takes exactly 156"
fi
"$objcopy" -O binary "$elf" "$tmp" || fail "objcopy could not convert $elf"
if [ -n "$logo" ]; then
    dd if="$logo" of="$tmp" bs=1 seek=4 conv=notrunc status=none || fail "could not write the logo"
fi
mv -f "$tmp" "$image" || fail "could not write $image"
