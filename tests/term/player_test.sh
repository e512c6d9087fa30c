#!/usr/bin/env bash
# Drives the terminal player in a tmux pane and reads the pane as a player would see it.
# Usage: player_test.sh CASE PLAYER [README]
#   CASE: play, quit, signals, suspend, stray, term, resize, colour, cli (which needs README)
set -u
case_name=$1
player=$2
readme=${3:-}

unset TMUX
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-term.XXXXXX")
printf 'set -g status off\n' >"$work/tmux.conf"
# A private server whose socket goes with the work directory.
tm() { tmux -u -S "$work/tmux.sock" -f "$work/tmux.conf" "$@"; }
cleanup() {
    tm kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM HUP

fail() {
    echo "FAIL: $*"
    if [ -e "$work/pane.txt" ]; then
        echo "--- pane ---"
        cat "$work/pane.txt"
    fi
    exit 1
}

# Generous: the machine is shared; nothing here is a speed check.
WAIT_SECONDS=${WAIT_SECONDS:-60}

# Starts the player in a fresh pane of the given size. The pane's shell has job control, as a
# user's has: it records the terminal settings before and after, and the player's exit status,
# then keeps the pane open. Each time the player stops, the shell records the settings in
# "suspended" and puts the player back in the foreground once the file "go" appears.
# Usage: start COLUMNS ROWS [VARIABLE=VALUE...] [-- PLAYER_ARGUMENT...]
start() {
    local columns=$1 rows=$2 settings=() arguments=() after=0 word
    shift 2
    for word in "$@"; do
        if [ "$word" = -- ]; then after=1
        elif [ $after = 1 ]; then arguments+=("$word")
        else settings+=("$word")
        fi
    done
    rm -f "$work/before" "$work/after" "$work/status" "$work/suspended" "$work/go"
    # Each start a new game, kept in a folder of the test's own.
    starts=$((${starts:-0} + 1))
    settings+=("XDG_STATE_HOME=$work/state$starts")
    cat >"$work/pane.sh" <<EOF
set -m
ulimit -c 0
# Without a trap, the shell would take the player's death by SIGINT as its own.
trap : INT
stopped=$((128 + $(kill -l TSTP)))
# Not a loop: the shell leaves any loop it is in when a job stops.
resume() {
    stty -g >"$work/suspended"
    until [ -e "$work/go" ]; do sleep 0.05; done
    rm -f "$work/go" "$work/suspended"
    fg >/dev/null
    status=\$?
    if [ \$status = \$stopped ]; then resume; fi
}
stty -g >"$work/before"
env ${settings[*]} "$player" ${arguments[*]}
status=\$?
if [ \$status = \$stopped ]; then resume; fi
echo \$status >"$work/status"
stty -g >"$work/after"
exec sleep 600
EOF
    tm new-session -d -s play -x "$columns" -y "$rows" "bash '$work/pane.sh'" || fail "tmux did not start"
}

player_pid() { pgrep -P "$(tm display -p -t play '#{pane_pid}')"; }

# Sends the bytes of a printf format to the pane as they are.
send_bytes() { tm send-keys -t play -H $(printf "$1" | od -An -v -tx1); }

capture() { tm capture-pane -p -t play >"$work/pane.txt"; }

# Row N (0-19) of the console's screen inside the frame, trailing spaces dropped.
screen_row() {
    LC_ALL=C awk -v n="$1" '
        top == 0 && (index($0, "\342\224\214") || $0 ~ /^ *\+-/) { top = NR; next }
        top && NR == top + 1 + n { print; exit }' "$work/pane.txt" |
        LC_ALL=C sed -E 's/^ *(\||\xe2\x94\x82)//; s/(\||\xe2\x94\x82) *$//; s/ +$//'
}

# Waits until every "ROW=TEXT" holds.
expect_rows() {
    local deadline=$((SECONDS + WAIT_SECONDS)) want row text ok
    while :; do
        capture
        ok=1
        for want in "$@"; do
            row=${want%%=*}
            text=${want#*=}
            [ "$(screen_row "$row")" = "$text" ] || { ok=0; break; }
        done
        [ $ok = 1 ] && return 0
        [ $SECONDS -ge $deadline ] && fail "row $row is not \"$text\""
        sleep 0.05
    done
}

expect_pane_text() {
    local deadline=$((SECONDS + WAIT_SECONDS))
    until capture && grep -qF -- "$1" "$work/pane.txt"; do
        [ $SECONDS -ge $deadline ] && fail "the pane never showed \"$1\""
        sleep 0.05
    done
}

wait_for_file() {
    local deadline=$((SECONDS + WAIT_SECONDS))
    until [ -s "$1" ]; do
        [ $SECONDS -ge $deadline ] && { capture; fail "$2"; }
        sleep 0.05
    done
}

# Exit status, terminal settings and screen modes as they must be once the player has gone.
expect_restored() {
    local want_status=$1
    wait_for_file "$work/after" "the player did not exit"
    [ "$(cat "$work/status")" = "$want_status" ] || fail "exit status $(cat "$work/status"), wanted $want_status"
    [ "$(cat "$work/after")" = "$(cat "$work/before")" ] ||
        fail "terminal settings changed: before $(cat "$work/before"), after $(cat "$work/after")"
    expect_modes "0 1" "still on the alternate screen or the cursor is hidden"
    capture
}

# Waits for "ALTERNATE CURSOR" (1 or 0 each): tmux may not have read the player's last output yet.
expect_modes() {
    local deadline=$((SECONDS + WAIT_SECONDS))
    until [ "$(tm display -p -t play '#{alternate_on} #{cursor_flag}')" = "$1" ]; do
        [ $SECONDS -ge $deadline ] && { capture; fail "$2 (modes: $(tm display -p -t play "#{alternate_on} #{cursor_flag}"))"; }
        sleep 0.05
    done
}

# The player stopped, and the terminal is as the shell had it.
expect_suspended() {
    wait_for_file "$work/suspended" "the player did not stop"
    [ "$(cat "$work/suspended")" = "$(cat "$work/before")" ] ||
        fail "terminal settings while stopped: $(cat "$work/suspended"), wanted $(cat "$work/before")"
    expect_modes "0 1" "stopped on the alternate screen or with the cursor hidden"
    capture
    grep -qF "Enter Book" "$work/pane.txt" && fail "the game's screen was left on the terminal while stopped"
}

title_rows=("0=     Tolvane" "1=     for Gameboy Advance" "2=" "3=    by: Brannoch" "18=      Press Start")
# The main screen at the first position, with the name and the middle area as given.
main_rows() {
    local rows=("0=     Tolvane" "3=Enter Book #: 1" "5=$1" "15=Guess count:$2" "16=Correct count:0" "17=Score : 0"
        "19=by:Brannoch")
    local r
    [ $# -ge 3 ] || for r in 6 7 8 9 10 11 12 13 14; do rows+=("$r="); done
    [ $# -ge 3 ] && rows+=("$3")
    expect_rows "${rows[@]}"
}
to_main_screen() {
    expect_rows "${title_rows[@]}"
    tm send-keys -t play Enter
    expect_rows "3=A Btn - Check ans"
    tm send-keys -t play Enter
    main_rows Acts 1
}

case $case_name in
play)
    start 80 30
    expect_rows "${title_rows[@]}"
    expect_modes "1 0" "the player should use the alternate screen with the cursor hidden"
    tm send-keys -t play Enter
    expect_rows "0=     Tolvane" "3=A Btn - Check ans" "10=Select- Options" "11=" "14=Press Start"
    tm send-keys -t play Enter
    expect_rows "3=Enter Book #: 1" "5=Acts" "15=Guess count:1" "16=Correct count:0" "17=Score : 0" \
        "19=by:Brannoch"
    # Up is the next name in the list, Down the previous one.
    tm send-keys -t play Up
    expect_rows "5=Amos"
    tm send-keys -t play Down
    expect_rows "5=Acts"
    # Sent in one go: each Up must still reach the game as a press of its own.
    tm send-keys -t play Up Up Up Up Up Up Up Up Up Up Up Up
    expect_rows "5=Genesis"
    tm send-keys -t play x
    expect_rows "3=Enter Book #: 2" "8=Correct!!...." "9=Genesis" "16=Correct count:1" "17=Score : 10"
    tm send-keys -t play q
    expect_restored 0
    grep -qF "Correct!!" "$work/pane.txt" && fail "the game's screen was left on the terminal"
    ;;
quit)
    for key in q C-c; do
        start 80 30
        expect_rows "${title_rows[@]}"
        tm send-keys -t play "$key"
        expect_restored 0
        tm kill-session -t play
    done
    ;;
signals)
    # Every signal whose default action ends the process: the terminal comes back, and the
    # player ends by the signal all the same.
    for sig in HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM STKFLT XCPU XFSZ VTALRM PROF \
        IO PWR SYS RTMIN RTMIN+5 RTMAX; do
        echo "SIG$sig"
        start 80 30
        expect_rows "${title_rows[@]}"
        kill -s "$sig" "$(player_pid)"
        expect_restored $((128 + $(kill -l "$sig")))
        tm kill-session -t play
    done
    ;;
suspend)
    start 80 30
    to_main_screen
    tm send-keys -t play Up
    main_rows Amos 1
    # Ctrl-Z, then fg: the whole screen again, and the game where it was.
    tm send-keys -t play C-z
    expect_suspended
    touch "$work/go"
    main_rows Amos 1
    expect_modes "1 0" "back from a stop without the alternate screen or with the cursor shown"
    # Keys act at once and do not echo: raw mode again.
    tm send-keys -t play x
    main_rows Amos 2 "9=Sorry, try again..."
    # A stop sent from outside does the same.
    kill -s TSTP "$(player_pid)"
    expect_suspended
    touch "$work/go"
    main_rows Amos 2 "9=Sorry, try again..."
    tm send-keys -t play Up
    main_rows Colossians 2 "9=Sorry, try again..."
    tm send-keys -t play q
    expect_restored 0
    ;;
stray)
    # Mouse reports, replies, long sequences and key reports that were not asked for, each sent
    # whole, whose bytes would be keys (x checks, z hints, q quits, Backspace opens the menu): none
    # may act. (The decoder's own tests split them at every byte.)
    start 80 30
    to_main_screen
    send_bytes '\033[M xq'
    send_bytes '\033[<0;120;113M\033[32;120;113M\033[M\177xq'
    send_bytes '\033[1;2;3;4;5;6;7;8;9;10;11;12;13x'
    send_bytes '\033]11;rgb:zaxs/qqqq/zzzz\033\\\033P1$r0;1x\033\\'
    send_bytes '\033[120;1:2u\033[120;1:3u'
    # Then a key, which shows that everything before it was read.
    tm send-keys -t play Up
    main_rows Amos 1
    tm send-keys -t play q
    expect_restored 0
    ;;
term)
    # A terminal without cursor addressing plays in plain mode, as one named by no TERM does, and a
    # hardcopy one whatever it can: lines, on the normal screen; one with cursor addressing, or one
    # without a terminfo entry here, in the frame.
    printf 'nocup|a terminal that cannot move its cursor,\n\tcols#80, lines#24, bel=^G, cr=\\r, cud1=\\n,\n' \
        >"$work/nocup.ti"
    printf 'withcup|a terminal that can,\n\tcols#80, lines#24, bel=^G, cr=\\r, cup=\\E[%%i%%p1%%d;%%p2%%dH,\n' \
        >"$work/withcup.ti"
    printf 'paper|a hardcopy terminal,\n\thc, cols#80, lines#24, bel=^G, cr=\\r, cup=\\E[%%i%%p1%%d;%%p2%%dH,\n' \
        >"$work/paper.ti"
    for entry in nocup withcup paper; do
        tic -o "$work/terminfo" "$work/$entry.ti" || fail "tic could not compile $entry"
    done
    for run in "TERM=dumb|plain" "-u TERM|plain" "TERM=|plain" "TERM=nocup TERMINFO=$work/terminfo|plain" \
        "TERM=paper TERMINFO=$work/terminfo|plain" \
        "TERM=xterm -- --plain|plain" "TERM=withcup TERMINFO=$work/terminfo|frame" "TERM=no-such-terminal|frame"; do
        start 80 30 ${run%|*}
        if [ "${run#*|}" = plain ]; then
            expect_pane_text "      Press Start"
            expect_modes "0 1" "${run%|*}: plain mode on the alternate screen or with the cursor hidden"
            grep -qF -- "+------" "$work/pane.txt" && fail "${run%|*}: a frame drawn in plain mode"
            tm send-keys -t play Enter
            expect_pane_text "A Btn - Check ans"
        else
            expect_rows "${title_rows[@]}"
        fi
        tm send-keys -t play q
        expect_restored 0
        tm kill-session -t play
    done
    ;;
resize)
    start 30 10
    expect_pane_text "terminal too small"
    expect_pane_text "needs 37 x 24"
    tm resize-window -t play -x 80 -y 30
    expect_rows "${title_rows[@]}"
    # The bound itself fits; a column or a row less does not.
    for size in "36 24" "37 23"; do
        tm resize-window -t play -x "${size% *}" -y "${size#* }"
        expect_pane_text "terminal too small"
        expect_pane_text "now ${size% *} x ${size#* }"
        tm resize-window -t play -x 37 -y 24
        expect_rows "${title_rows[@]}"
    done
    tm send-keys -t play q
    expect_restored 0
    ;;
colour)
    # The console's white on black, unless NO_COLOR is set; the plain frame in a non-UTF-8 locale.
    for run in "NO_COLOR= LC_ALL=C.UTF-8|yes" "NO_COLOR=1 LC_ALL=C|no"; do
        start 80 30 ${run%|*}
        expect_rows "${title_rows[@]}"
        tm capture-pane -e -p -t play >"$work/colours.txt"
        coloured=no
        grep -q $'\e\\[97m\e\\[40m     Tolvane' "$work/colours.txt" && coloured=yes
        [ $coloured = "${run#*|}" ] || fail "${run%|*}: drawn in colour: $coloured"
        tm kill-session -t play
    done
    ;;
cli)
    # From a pipe: plain mode, from power-on, to the end of the input.
    status=0
    printf 'start\nstart\n' | "$player" >"$work/out" 2>"$work/err" || status=$?
    [ $status = 0 ] || fail "piped standard input: exit status $status, wanted 0: $(cat "$work/err")"
    [ "$(head -1 "$work/out")" = "     Tolvane" ] || fail "piped standard input: printed $(cat "$work/out")"
    # Each press's lines, and the start's, end with an empty line.
    [ "$(tail -2 "$work/out")" = "by:Brannoch" ] && [ -z "$(tail -1 "$work/out")" ] ||
        fail "piped standard input: printed $(cat "$work/out")"
    [ "$(grep -c '^$' "$work/out")" = 3 ] || fail "not an empty line after each press: $(cat "$work/out")"
    # A write error is an error, named.
    for option in --help --version --plain; do
        status=0
        "$player" $option </dev/null >/dev/full 2>"$work/err" || status=$?
        [ $status = 1 ] && grep -q "cannot write to standard output: No space left on device" "$work/err" ||
            fail "$option >/dev/full: status $status, $(cat "$work/err")"
    done
    # The manual page beside the player: dated, with -h, and no word from the linters.
    manual=$(dirname "$player")/tolvane-play.6
    grep -q '^\.TH TOLVANE\\-PLAY 6 [0-9]\{4\}-[0-9][0-9]-[0-9][0-9] ' "$manual" || fail "no date: $(head -1 "$manual")"
    grep -qF '\fB\-h\fR' "$manual" || fail "the synopsis has no -h"
    lint=$(mandoc -Tlint "$manual" 2>&1; groff -ww -z -man "$manual" 2>&1)
    [ -z "$lint" ] || fail "the manual page's warnings: $lint"
    # The README's controls table says what --help says, line by line, all but its gamepad column (the fourth).
    "$player" --help >"$work/out" 2>&1 </dev/null || fail "--help failed"
    awk '/^Controls/ { on = 1; next } on && /^$/ { exit } on' "$work/out" | sed -E 's/^ +//; s/  +/\t/g' \
        >"$work/help-controls"
    awk '/^## / { on = ($0 == "## Controls"); next } on && /^\|/' "$readme" | tail -n +3 | tr -d '`' |
        awk -F'|' '{ out = ""
                     for (i = 2; i < NF; i++) { c = $i; gsub(/^ +| +$/, "", c); if (c != "" && i != 4) out = out (out == "" ? "" : "\t") c }
                     print out }' >"$work/readme-controls"
    [ -s "$work/help-controls" ] || fail "--help lists no controls: $(cat "$work/out")"
    diff "$work/readme-controls" "$work/help-controls" >"$work/diff" ||
        fail "the README's controls table (<) differs from --help (>): $(cat "$work/diff")"
    # The version: git describe of the commit built (HEAD or one before it, if nothing was built
    # since), or where the source is no git checkout that of its debian/changelog.
    source=$(cd "$(dirname "$readme")" && pwd -P)
    version=$("$player" --version) || fail "--version failed"
    if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ]; then
        described=${version#tolvane-play } described=${described%-dirty}
        case $described in *-g[0-9a-f]*) described=${described##*-g} ;; esac
        git -C "$source" merge-base --is-ancestor "$described" HEAD 2>/dev/null ||
            fail "--version printed \"$version\", which names no commit of HEAD's"
    else
        [ "$version" = "tolvane-play $(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$source/debian/changelog")" ] ||
            fail "--version printed \"$version\""
    fi
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "ok: $case_name"
