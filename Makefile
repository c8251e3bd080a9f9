# Front door. `make run`, `make test` and `make bench` install whatever Debian
# packages are missing (the one step that needs root), configure, build what
# they need, and run it.

PACKAGES := build-essential cmake pkg-config libsdl2-dev libx11-dev libpng-dev \
            zlib1g-dev libfreetype-dev libgtest-dev libbenchmark-dev xvfb x11-utils \
            xdotool imagemagick clang-tidy
BUILD := build
ASAN_BUILD := build-asan
JOBS := $(shell nproc 2>/dev/null || echo 2)
WERROR := $(if $(CI),ON,OFF)

SHELL := bash
# cmake --build runs make again underneath: no "Entering directory" lines.
MAKEFLAGS += --no-print-directory
# The project's own sources, for clang-tidy (headers are checked through them).
SOURCES = $(shell find platform demo tests bench tools -name '*.cpp')

.PHONY: all deps configure build run test test-asan tidy art bench clean

all: build

# Nothing to do, and no root needed, when every package is there. Otherwise
# root installs what is missing, showing apt's progress; anyone else is told
# what to install.
deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	  done | xargs); \
	[ -n "$$missing" ] || exit 0; \
	if [ "$$(id -u)" -ne 0 ]; then \
	  echo "Missing Debian packages: $$missing" >&2; \
	  echo "Installing them needs root: run 'apt-get install $$missing' as root once (or 'make deps'), then build as yourself." >&2; \
	  exit 1; \
	fi; \
	echo "Installing the missing Debian packages, which may take a few minutes: $$missing"; \
	set -o pipefail; \
	apt-get update -q && \
	DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing \
	  | { grep --line-buffered -v -e '^Selecting previously' -e '^(Reading database' -e '^Preparing to unpack' || true; }

configure: deps
	cmake -S . -B $(BUILD) -DKITTYCARD_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the card and what it links; the tests and the benchmarks wait for
# `make test` and `make bench`.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target kittycard-windowed
	./$(BUILD)/kittycard-windowed

test: build tidy
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

# Every warning of the checks in .clang-tidy is an error; the build's
# compile_commands.json says how each source is compiled. A line as each
# source is done.
tidy: configure
	@echo "clang-tidy on $(words $(SOURCES)) sources, $(JOBS) at a time"
	@n=$(words $(SOURCES)); i=0; for f in $(SOURCES); do echo "$$((++i))/$$n $$f"; done | \
	  xargs -P $(JOBS) -n 2 bash -c \
	  'set -o pipefail; clang-tidy -p $(BUILD) --quiet "$$2" 2>&1 | { grep -v " warnings\? generated\.$$" || true; }; \
	   status=$$?; echo "clang-tidy [$$1] $$2"; exit $$status' _

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKITTYCARD_SANITIZE=ON \
	  -DKITTYCARD_BENCH=OFF -DKITTYCARD_WERROR=$(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

art: configure
	cmake --build $(BUILD) -j $(JOBS) --target kittycard-art
	./$(BUILD)/tools/kittycard-art pictures

# One frame of the card on each back end, then the real programs under Xvfb:
# ours on the CPU back end against the GPU back end forced on this machine
# (OpenGL on Mesa's llvmpipe, and SDL's software renderer).
CARD := bench/run_card.sh
bench: build
	./$(BUILD)/bench/kittycard-bench
	$(CARD) --label "windowed, CPU back end" $(BUILD)/kittycard-windowed
	$(CARD) --label "windowed, GPU: SDL's pick" $(BUILD)/bench/kittycard-windowed-gpu
	$(CARD) --label "windowed, GPU: SDL software" $(BUILD)/bench/kittycard-windowed-gpu SDL_RENDER_DRIVER=software
	$(CARD) --screen 1920x1080 --label "full screen, CPU back end" $(BUILD)/kittycard
	$(CARD) --screen 1920x1080 --label "full screen, GPU: SDL's pick" $(BUILD)/bench/kittycard-gpu

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
