#!/bin/sh
# A checkout whose path has spaces and a $: in a copy of the tree in such a folder, make rom builds the
# image into the copy's build/ and nowhere else, the cartridge tests build with the presets, and
# they pass (all but the long soak, which tries the game and not the build).
#   any_path_test.sh SOURCE_DIR
set -u
source_dir=$1
# Builds run from here must not inherit the make that started the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL
# Under the test's own directory, so that the scratch build stays in the build tree.
dir=$(mktemp -d "$PWD/any path\$1.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
tree="$dir/a \$tree"
mkdir "$tree"
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf - ||
    { echo "could not copy $source_dir" >&2; exit 1; }
jobs=$(nproc 2>/dev/null || echo 2)

run() {
    (cd "$tree" && "$@") >"$dir/log" 2>&1 || { echo "FAIL: $*" >&2; tail -20 "$dir/log" >&2; exit 1; }
}
run make rom JOBS="$jobs"
[ -f "$tree/build/tolvane.gba" ] || { echo "FAIL: no image at $tree/build/tolvane.gba" >&2; exit 1; }
strays=$(ls -A "$dir" | grep -v -x -F -e 'a $tree' -e log)
[ -z "$strays" ] || { echo "FAIL: the build wrote outside the tree: $strays" >&2; exit 1; }
run cmake --preset host
run cmake --build --preset host -j "$jobs" --target emu_tests
cd "$tree/build/host" && ctest -R 'Cartridge' -E 'CartridgeSoak' -j "$jobs" --output-on-failure
