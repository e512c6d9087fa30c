# The Debian packages the project installs, by what needs them: the one list, read by the
# Makefile's install step and by the package test.
BUILD_PKGS := cmake make g++ pkg-config
ROM_PKGS := gcc-arm-none-eabi binutils-arm-none-eabi libnewlib-arm-none-eabi libstdc++-arm-none-eabi-newlib
# The terminal player (make play, make install, and the PC trees): the terminfo library's header.
TERM_PKGS := libncurses-dev
TEST_PKGS := libgtest-dev libmgba-dev libpng-dev tmux strace python3 python3-pyte man-db groff-base mandoc

# Assumed on any machine the project builds on: Debian's required and important packages are
# not listed here (the package test asks dpkg for their priority), only what a C++ machine
# starts with beyond them.
ASSUMED_PKGS := g++ cmake make git

# The web page (make web, make serve; its icons are drawn by a PC program with the PNG writer),
# and the browsers its tests, benchmark and screenshot drive: Chromium and its driver, Firefox ESR
# over its own WebDriver BiDi socket (Python's websockets), WebKitGTK's driver and MiniBrowser on an
# Xvfb display, and Python's selenium.
WEB_PKGS := emscripten python3 brotli libpng-dev terser
BROWSER_PKGS := chromium chromium-driver firefox-esr webkit2gtk-driver xvfb python3-selenium python3-websockets
