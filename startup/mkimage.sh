#!/bin/sh
# Turns the linked program into the raw cartridge image, optionally with the logo bitmap, and
# says whether the image carries one.
# usage: mkimage.sh OBJCOPY ELF IMAGE [LOGO [NOTE]]
#   LOGO holds the 156 logo bytes, or is a cartridge image (160 bytes or more) to take them from.
#   make rom hands it over as octal:DDD..., each byte of the path as three octal digits, which
#   every character survives on its way through CMake and the build's makefiles.
#   NOTE: the file to write what the image carries into, in place of standard output.
# On any error no image is left behind; an image with the same bytes is left untouched.
set -u
objcopy=$1 elf=$2 image=$3 logo=${4:-} note=${5:-}
tmp="$image.tmp"

fail() {
    rm -f -- "$tmp" "$image"
    echo "error: $*" >&2
    exit 1
}

fail_logo() {
    fail "$*
(make rom LOGO=FILE keeps that logo for every later build; make rom LOGO= builds without one)"
}

case $logo in
octal:*)
    codes=${logo#octal:}
    case $codes in *[!0-7]*) fail "the logo's path is not in octal: $codes" ;; esac
    [ $((${#codes} % 3)) -eq 0 ] || fail "the logo's path is not in octal: $codes"
    # The x keeps newlines at the path's end from the command substitution.
    logo=$(printf "$(printf '%s' "$codes" | sed 's/.../\\&/g')x")
    logo=${logo%x}
    ;;
esac

rm -f -- "$tmp"
if [ -n "$logo" ]; then
    if [ -d "$logo" ]; then
        fail_logo "the logo $logo is a directory, not a file"
    elif [ ! -e "$logo" ]; then
        fail_logo "logo file not found: $logo"
    elif [ ! -f "$logo" ]; then
        fail_logo "the logo $logo is not a regular file"
    elif [ "$logo" -ef "$image" ]; then
        fail_logo "the logo cannot come from $image, the image being built"
    fi
    size=$(stat -L -c %s -- "$logo") || fail_logo "cannot find the size of the logo file $logo"
    why=$(LC_ALL=C cat -- "$logo" 2>&1 >/dev/null) ||
        fail_logo "the logo file $logo ($size bytes) cannot be read: ${why##*: }"
    if [ "$size" -eq 156 ]; then
        skip=0 what="the logo file"
    elif [ "$size" -ge 160 ]; then
        skip=4 what="the cartridge image"
    else
        fail_logo "the logo file $logo has $size bytes: it must hold the 156 logo bytes, or be a cartridge image (160 bytes or more) to take them from"
    fi
    [ -n "$(od -An -v -tx1 -j "$skip" -N 156 -- "$logo" | tr -d ' \n0')" ] ||
        fail_logo "$what $logo holds no logo: its 156 logo bytes are all zero"
fi
"$objcopy" -O binary "$elf" "$tmp" || fail "objcopy could not convert $elf"
# objcopy gives it the program's mode; the image is data.
chmod 644 "$tmp" || fail "could not set the mode of $tmp"
if [ -n "$logo" ]; then
    dd if="$logo" of="$tmp" bs=1 skip="$skip" seek=4 count=156 conv=notrunc status=none ||
        fail "could not write the logo"
fi
# The same bytes leave the image as it is, file and time.
if cmp -s -- "$tmp" "$image"; then
    rm -f -- "$tmp"
else
    mv -f -- "$tmp" "$image" || fail "could not write $image"
fi
if [ -n "$logo" ]; then
    says="$image carries the logo, from $what $logo"
else
    says="$image carries no logo: emulators start it, a console does not (make rom LOGO=FILE puts one in)"
fi
if [ -n "$note" ]; then
    printf '%s\n' "$says" >"$note" || fail "could not write $note"
else
    printf '%s\n' "$says"
fi
