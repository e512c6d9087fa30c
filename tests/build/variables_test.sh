#!/bin/sh
# Every variable of the game and the console lies in the sections that power-on resets on the
# simulated board (hw.h: HW_DATA and HW_BSS); one elsewhere would keep its value from one game to
# the next.
# usage: variables_test.sh OBJDUMP LIBRARY...
objdump=$1
shift
escaped=$("$objdump" -t "$@" | awk '$0 ~ / O / {
    for (i = 1; i <= NF; i++) if ($i == "O") { section = $(i + 1); name = $NF }
    if (section ~ /^(\.data|\.bss|\.tdata|\.tbss|\*COM\*)/ && section !~ /^\.data\.rel\.ro/) print "  " name " (" section ")"
}')
if [ -n "$escaped" ]; then
    echo "variables outside HW_DATA and HW_BSS, which power-on does not reset:"
    echo "$escaped"
    exit 1
fi
echo "every variable is in HW_DATA or HW_BSS"
