#!/bin/sh
# What no type of hw.h can stop, found in the files of the program that must reach the machine
# through it: a cast to a pointer, a volatile pointer or reference, a memory copy, an integer that
# holds a pointer, inline assembly. Each is named with its line, and the status is 1.
#   raw-access.sh FILE...
status=0
for file in "$@"; do
    # Comments dropped: a rule named in one is no access.
    found=$(sed -e 's://.*$::' "$file" | grep -n -E \
        -e 'reinterpret_cast' \
        -e '\([[:space:]]*((const|volatile)[[:space:]]+)*[A-Za-z_][A-Za-z0-9_:]*([[:space:]]+(const|volatile))*[[:space:]]*\*+[[:space:]]*\)[[:space:]]*[A-Za-z0-9_(&*]' \
        -e 'volatile[^;=(){}]*[*&]' \
        -e '(^|[^A-Za-z0-9_])(memcpy|memmove|memset|bcopy|bit_cast|__builtin_mem[a-z]*|__builtin_bit_cast)[[:space:]]*\(' \
        -e '(^|[^A-Za-z0-9_])u?intptr_t([^A-Za-z0-9_]|$)' \
        -e '(^|[^A-Za-z0-9_])(asm|__asm__|__asm)([^A-Za-z0-9_]|$)')
    if [ -n "$found" ]; then
        printf '%s\n' "$found" | sed "s|^|$file:|; s|:\\([0-9]*\\):| line \\1: raw access to the machine, past hw.h: |" >&2
        status=1
    fi
done
exit $status
