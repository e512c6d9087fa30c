# User-facing commands. Build trees live under build/.
BUILD := build
HOST := $(BUILD)/host
ASAN := $(BUILD)/asan
PLAY := $(BUILD)/play
GBA := $(BUILD)/gba
WASM := $(BUILD)/wasm
WEB := $(BUILD)/web
PORT ?= 8000
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
NEED := scripts/need
MAKEFLAGS += --no-print-directory

include scripts/packages.mk

.PHONY: all rom asan test play emulate bench screenshots host web serve browser clean

all: rom host

# LOGO=FILE on the command line puts the logo in the image, and later builds keep it until LOGO
# is given again (LOGO= removes it). The shell reads the path from the environment, so that any
# name works; it is made absolute for CMake.
ifeq ($(origin LOGO),command line)
LOGO_OPTION = case "$$LOGO" in (''|/*) logo=$$LOGO ;; (*) logo=$$(pwd)/$$LOGO ;; esac; set -- "-DTOLVANE_LOGO=$$logo";
endif

rom:
	@$(NEED) $(BUILD_PKGS) $(ROM_PKGS)
	@$(LOGO_OPTION) cmake -S . -B $(GBA) -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_TOOLCHAIN_FILE=cmake/arm-none-eabi.cmake \
	  -DTOLVANE_OUT=$(abspath $(BUILD)) "$$@" >/dev/null
	@cmake --build $(GBA) -j $(JOBS)

host:
	@$(NEED) $(BUILD_PKGS) $(TEST_PKGS)
	@cmake -S . -B $(HOST) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_ROM=$(CURDIR)/$(BUILD)/tolvane.gba \
	  -DTOLVANE_WEB=$(CURDIR)/$(WEB) >/dev/null
	@cmake --build $(HOST) -j $(JOBS)

# The PC tree again with AddressSanitizer and UndefinedBehaviorSanitizer: any report ends the test.
SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
asan: rom
	@$(NEED) $(BUILD_PKGS) $(TEST_PKGS)
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_ROM=$(CURDIR)/$(BUILD)/tolvane.gba \
	  -DTOLVANE_WEB=$(CURDIR)/$(WEB) -DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_C_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)

# Every program the tests start is traced, so that the package check sees them all.
test: rom web browser host asan
	@cd $(HOST) && strace -f -qq --seccomp-bpf -e trace=execve -e signal=none -o programs.log \
	  ctest --output-on-failure -j $(JOBS)
	@cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE browser
	@/usr/bin/python3 scripts/check-packages $(GBA) $(HOST) $(ASAN) $(WASM)

# The page in build/web: index.html, its script and style, tolvane.js and tolvane.wasm. Debian's
# emscripten runs its JavaScript with the node on PATH; NODE_PATH lets one from elsewhere find
# Debian's modules.
web:
	@$(NEED) $(BUILD_PKGS) $(WEB_PKGS)
	@NODE_PATH=/usr/share/nodejs cmake -S . -B $(WASM) -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DTOLVANE_WEB_OUT=$(CURDIR)/$(WEB) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WASM) -j $(JOBS)

serve: web
	@echo "Tolvane: http://127.0.0.1:$(PORT)/ (Ctrl-C stops the server)"
	@cd $(WEB) && exec /usr/bin/python3 -m http.server --bind 127.0.0.1 $(PORT)

# Chromium, its chromedriver and Python's selenium that drives them, all from Debian (no browser download).
browser:
	@$(NEED) $(BROWSER_PKGS)

# The terminal player has a build tree of its own, without the tests. ARGS=... on the command
# line goes to the player, split into words by the shell but not otherwise expanded.
play:
	@$(NEED) $(BUILD_PKGS)
	@cmake -S . -B $(PLAY) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_TESTS=OFF -DTOLVANE_TOOLS=OFF >/dev/null
	@cmake --build $(PLAY) -j $(JOBS) --target tolvane-play
	@set -f; exec $(PLAY)/host/tolvane-play $(if $(filter command line,$(origin ARGS)),$$ARGS)

# Opens the image in an installed mGBA front end when there is a display to show it on.
emulate: rom
	@mgba=$$(for f in mgba-qt mgba /usr/games/mgba-qt /usr/games/mgba; do command -v $$f && break; done); \
	if [ -z "$$mgba" ]; then \
	  echo "mGBA is not installed (Debian: sudo apt-get install mgba-sdl); the image is $(BUILD)/tolvane.gba" >&2; exit 1; \
	elif [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset), so mGBA cannot open; the image is $(BUILD)/tolvane.gba" >&2; exit 1; \
	else \
	  exec "$$mgba" $(BUILD)/tolvane.gba; \
	fi

# Cycle figures of the cartridge in the emulator core and the PC board's press rate; PROFILE=1 adds
# the routines the cycles go to. Then the page's load, key and size figures in headless Chromium.
bench: rom host web browser
	@$(HOST)/tools/bench/tolvane-bench $(if $(PROFILE),--profile)
	@/usr/bin/python3 -B tools/web/bench.py $(WEB)

# The README's pictures: frames of the cartridge image in the mGBA core, scaled 2x, and the page in Chromium.
SHOTS := title: help:START main:START 'answered:UP*12,A' menu:SELECT
screenshots: rom host web browser
	@$(HOST)/tools/screenshot/tolvane-shot --rom $(BUILD)/tolvane.gba --out docs $(SHOTS)
	@/usr/bin/python3 -B tools/web/shot.py $(WEB) docs

clean:
	rm -rf $(BUILD)
