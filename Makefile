# User-facing commands. The build trees are those of CMakePresets.json, under build/ (cmake
# --preset NAME and cmake --build --preset NAME build any of them without this file).
BUILD := build
HOST := $(BUILD)/host
ASAN := $(BUILD)/asan
PLAY := $(BUILD)/play
GBA := $(BUILD)/gba
WASM := $(BUILD)/wasm
WEB := $(BUILD)/web
PORT ?= 8000
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# One job count for the whole make: under make -jN the sub-builds take their jobs from make's job
# server (the recipes that build start with +), so that together they run N; without it each
# runs JOBS at a time. The tests run make -jN's N, or JOBS.
SUB_JOBS = $$(case " $$MAKEFLAGS " in (*" --jobserver-auth="*) ;; (*) echo "-j $(JOBS)" ;; esac)
TEST_JOBS = $$(n=$$(printf ' %s ' "$$MAKEFLAGS" | sed -n 's/.* -j\([0-9][0-9]*\) .*/\1/p'); echo "$${n:-$(JOBS)}")
NEED := scripts/need
# VERSION=... names the build (the player's --version, the page's): cmake/version.cmake says where
# the version comes from otherwise.
ifneq ($(VERSION),)
export TOLVANE_VERSION := $(VERSION)
endif
MAKEFLAGS += --no-print-directory

include scripts/packages.mk

.PHONY: all rom asan test play player install uninstall deb deb-check emulate bench screenshots host web serve browser clean

all: rom host

# LOGO=FILE on the command line puts the logo in the image, and later builds keep it until LOGO
# is given again (LOGO= removes it). The path is taken as typed: make expands it nowhere (nor
# hands it to the build's own makes) and gives it to the shell through the environment, which
# makes it absolute and passes it to CMake in octal, so that every character of it survives.
unexport LOGO
MAKEOVERRIDES :=
ifeq ($(origin LOGO),command line)
rom: export TOLVANE_LOGO_PATH := $(value LOGO)
LOGO_OPTION = logo=$$TOLVANE_LOGO_PATH; case $$logo in (''|/*) ;; (*) logo=$$(pwd)/$$logo ;; esac; \
  [ -z "$$logo" ] || logo=octal:$$(printf '%s' "$$logo" | od -An -v -to1 | tr -d ' \n'); set -- "-DTOLVANE_LOGO=$$logo";
endif

rom:
	@$(NEED) $(BUILD_PKGS) $(ROM_PKGS)
	@$(LOGO_OPTION) cmake --preset gba "$$@" >/dev/null
	+@cmake --build --preset gba $(SUB_JOBS)

host:
	@$(NEED) $(BUILD_PKGS) $(TERM_PKGS) $(TEST_PKGS)
	@cmake --preset host >/dev/null
	+@cmake --build --preset host $(SUB_JOBS)

# The PC tree again with AddressSanitizer and UndefinedBehaviorSanitizer: any report ends the test.
asan: rom
	@$(NEED) $(BUILD_PKGS) $(TERM_PKGS) $(TEST_PKGS)
	@cmake --preset asan >/dev/null
	+@cmake --build --preset asan $(SUB_JOBS)

# Every program the tests start is traced, so that the package check sees them all; but the
# browser's, which the browser tests name in a log of their own (traced, a many-threaded browser
# runs several times slower). The sanitizer run leaves out the browser tests and the tests of the
# build itself.
test: rom web browser host asan
	@strace -f -qq --seccomp-bpf -e trace=execve -e signal=none -o "$(HOST)/programs.log" \
	  ctest --preset host -j $(TEST_JOBS) --label-exclude browser
	@rm -f "$(HOST)/browser-programs.log"
	@TOLVANE_PROGRAMS_LOG="$(abspath $(HOST))/browser-programs.log" ctest --preset host -j $(TEST_JOBS) --label-regex browser
	@ctest --preset asan -j $(TEST_JOBS)
	@/usr/bin/python3 scripts/check-packages "$(GBA)" "$(HOST)" "$(ASAN)" "$(WASM)"

# The page in build/web: index.html, its script and style, tolvane.js and tolvane.wasm. Debian's
# emscripten runs its JavaScript with the node on PATH; the preset's NODE_PATH lets one from
# elsewhere find Debian's modules, and its EMSDK_PYTHON runs emscripten with Debian's Python.
web:
	@$(NEED) $(BUILD_PKGS) $(WEB_PKGS)
	@cmake --preset web >/dev/null
	+@cmake --build --preset web $(SUB_JOBS)

serve: web
	@echo "Tolvane: http://127.0.0.1:$(PORT)/ (Ctrl-C stops the server)"
	@exec /usr/bin/python3 tools/web/serve.py "$(WEB)" $(PORT)

# Chromium with its chromedriver, Firefox ESR, WebKitGTK's driver with Xvfb, and the Python libraries that
# drive them, all from Debian (no browser or driver download).
browser:
	@$(NEED) $(BROWSER_PKGS)

# The terminal player has a build tree of its own, without the tests. ARGS=... on the command
# line goes to the player, split into words by the shell but not otherwise expanded.
play: player
	@set -f; exec "$(PLAY)/host/tolvane-play" $(if $(filter command line,$(origin ARGS)),$$ARGS)

# The player's tree: the player and its manual page.
player:
	@$(NEED) $(BUILD_PKGS) $(TERM_PKGS)
	@cmake --preset play >/dev/null
	+@cmake --build "$(PLAY)" $(SUB_JOBS)

# For good, under PREFIX, with DESTDIR before it for a staging folder: the player, its manual
# page, a desktop entry that opens it in a terminal with the app's icons, the cartridge image
# and the page. The installed files need nothing from the checkout.
PREFIX ?= /usr/local
GAMES_DIR = $(DESTDIR)$(PREFIX)/games
MAN6_DIR = $(DESTDIR)$(PREFIX)/share/man/man6
DATA_DIR = $(DESTDIR)$(PREFIX)/share/games/tolvane
APPS_DIR = $(DESTDIR)$(PREFIX)/share/applications
ICONS_DIR = $(DESTDIR)$(PREFIX)/share/icons/hicolor
ICON_SIZES := 192 512
install: rom web player
	install -d "$(GAMES_DIR)" "$(MAN6_DIR)" "$(DATA_DIR)/web" "$(APPS_DIR)" \
	  $(foreach s,$(ICON_SIZES),"$(ICONS_DIR)/$(s)x$(s)/apps")
	install -m 755 "$(PLAY)/host/tolvane-play" "$(GAMES_DIR)/tolvane-play"
	install -m 644 "$(PLAY)/host/tolvane-play.6" "$(MAN6_DIR)/tolvane-play.6"
	install -m 644 terminal/tolvane.desktop "$(APPS_DIR)/tolvane.desktop"
	$(foreach s,$(ICON_SIZES),install -m 644 "$(WEB)/icon-$(s).png" "$(ICONS_DIR)/$(s)x$(s)/apps/tolvane.png";)
	install -m 644 "$(BUILD)/tolvane.gba" "$(DATA_DIR)/tolvane.gba"
	install -m 644 "$(WEB)"/* "$(DATA_DIR)/web"

uninstall:
	rm -f "$(GAMES_DIR)/tolvane-play" "$(MAN6_DIR)/tolvane-play.6" "$(APPS_DIR)/tolvane.desktop" \
	  $(foreach s,$(ICON_SIZES),"$(ICONS_DIR)/$(s)x$(s)/apps/tolvane.png") "$(DATA_DIR)/tolvane.gba"
	rm -rf "$(DATA_DIR)/web"
	rmdir "$(DATA_DIR)" 2>/dev/null || true

# Opens the image in an installed mGBA front end when there is a display to show it on.
emulate: rom
	@mgba=$$(for f in mgba-qt mgba /usr/games/mgba-qt /usr/games/mgba; do command -v $$f && break; done); \
	if [ -z "$$mgba" ]; then \
	  echo "mGBA is not installed (Debian: sudo apt-get install mgba-sdl); the image is $(BUILD)/tolvane.gba" >&2; exit 1; \
	elif [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset), so mGBA cannot open; the image is $(BUILD)/tolvane.gba" >&2; exit 1; \
	else \
	  exec "$$mgba" "$(BUILD)/tolvane.gba"; \
	fi

# Cycle figures of the cartridge in the emulator core and the PC board's press rate; PROFILE=1 adds
# the routines the cycles go to. Then the terminal player's resume of a long kept game, the page's
# load, key and size figures in headless Chromium, and its load and key figures in Chromium,
# Firefox ESR and WebKitGTK side by side.
bench: rom host web browser
	@"$(HOST)/tools/bench/tolvane-bench" $(if $(PROFILE),--profile)
	@journals=$$(mktemp -d) && "$(HOST)/tools/bench/tolvane-journals" "$$journals" >/dev/null && \
	  /usr/bin/python3 -B tools/bench/player.py "$(HOST)/host/tolvane-play" "$$journals"; status=$$?; rm -rf "$$journals"; exit $$status
	@/usr/bin/python3 -B tools/web/bench.py "$(WEB)"

# The README's pictures: frames of the cartridge image in the mGBA core, scaled 2x, and the page in Chromium.
SHOTS := title: help:START main:START 'answered:UP*12,A' menu:SELECT
screenshots: rom host web browser
	@"$(HOST)/tools/screenshot/tolvane-shot" --rom "$(BUILD)/tolvane.gba" --out docs $(SHOTS)
	@/usr/bin/python3 -B tools/web/shot.py "$(WEB)" docs

# The Debian packages tolvane, tolvane-web and tolvane-rom, with dpkg-buildpackage from a clean
# copy of the tree: build/deb/*.deb, with the .changes and the .buildinfo. It installs nothing: it
# names what is missing.
DEB := $(BUILD)/deb
deb:
	@$(NEED) --check $(BUILD_PKGS) $(ROM_PKGS) $(TERM_PKGS) $(WEB_PKGS) $(DEB_PKGS)
	@scripts/build-deb "$(DEB)" $(JOBS) $(BUILD_PKGS) $(ROM_PKGS) $(TERM_PKGS) $(WEB_PKGS)

# The packages built, linted, installed, tested and removed in a throwaway root of Debian SUITE
# (bookworm unless given; trixie for Debian 13), never on this machine: build/deb-check/SUITE.
SUITE ?= bookworm
deb-check:
	@$(NEED) --check $(DEB_ROOT_PKGS)
	@scripts/check-deb "$(BUILD)/deb-check/$(SUITE)" $(SUITE) $(JOBS) \
	  $(BUILD_PKGS) $(ROM_PKGS) $(TERM_PKGS) $(WEB_PKGS) $(DEB_PKGS) $(DEB_CHECK_PKGS)

clean:
	rm -rf "$(BUILD)"
