# The Debian packages the project installs, by what needs them: the one list, read by the
# Makefile's install step and by the package test.
BUILD_PKGS := cmake make g++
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

# The Debian packages: make deb builds them with Debian's tools (and installs none of these, nor
# anything else). make deb-check makes a throwaway root with mmdebstrap, and in it builds them,
# runs lintian and hardening-check (devscripts) on them and their autopkgtest, and opens the
# manual page. make test and make play need none of these lists; the package check leaves them out.
DEB_PKGS := build-essential dpkg-dev debhelper
DEB_CHECK_PKGS := lintian devscripts autopkgtest man-db
DEB_ROOT_PKGS := mmdebstrap
