# Front door. `make run` and `make test` install whatever Debian packages are
# missing (as root), configure, build, and run.

PACKAGES := build-essential cmake pkg-config libsdl2-dev libpng-dev zlib1g-dev \
            libfreetype-dev libgtest-dev libbenchmark-dev xvfb x11-utils xdotool \
            imagemagick clang-tidy
BUILD := build
ASAN_BUILD := build-asan
JOBS := $(shell nproc 2>/dev/null || echo 2)
WERROR := $(if $(CI),ON,OFF)

SHELL := bash
# The project's own sources, for clang-tidy (headers are checked through them).
SOURCES = $(shell find platform demo tests bench tools -name '*.cpp')

.PHONY: all deps build run test test-asan tidy art bench clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DKITTYCARD_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kittycard-windowed

test: build tidy
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

# Every warning of the checks in .clang-tidy is an error; the build's
# compile_commands.json says how each source is compiled.
tidy: build
	@echo "clang-tidy on $(words $(SOURCES)) sources"
	@printf '%s\n' $(SOURCES) | xargs -P $(JOBS) -n 4 bash -c \
	  'set -o pipefail; clang-tidy -p $(BUILD) --quiet "$$@" 2>&1 | { grep -v " warnings\? generated\.$$" || true; }' _

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKITTYCARD_SANITIZE=ON \
	  -DKITTYCARD_BENCH=OFF -DKITTYCARD_WERROR=$(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

art: build
	cmake --build $(BUILD) --target kittycard-art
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
