# Front door. `make run` builds the card alone and starts it; `make test` and
# `make bench` build and run the tests and the benchmarks. Each first installs
# the Debian packages it needs that are missing (the one step that needs
# root), and configures the build tree only when it has to.

# What the card needs to build; what the tests (and clang-tidy, and the
# end-to-end test under a real X server) add; what the benchmarks add.
CARD_PACKAGES := build-essential cmake pkg-config libsdl2-dev libx11-dev libxext-dev libpng-dev libfreetype-dev
TEST_PACKAGES := libgtest-dev libbenchmark-dev zlib1g-dev clang-tidy xvfb x11-utils xdotool imagemagick
BENCH_PACKAGES := libbenchmark-dev xvfb x11-utils xdotool
PACKAGES := $(sort $(CARD_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES))

# One build tree: `make run` configures it for the card alone, `make test` and
# `make bench` add the tests and the benchmarks to it; the sanitizers' tree
# beside it.
BUILD := build
ASAN_BUILD := build-asan
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in CI (CI=true, as CI services set it, or CI=1).
WERROR := $(if $(filter true 1,$(CI)),ON,OFF)

SHELL := bash
# cmake --build runs make again underneath: no "Entering directory" lines.
MAKEFLAGS += --no-print-directory
# The project's own sources, for clang-tidy (headers are checked through them).
SOURCES = $(shell find platform demo tests bench tools -name '*.cpp')

.PHONY: all build build-all run test test-asan tidy art bench clean \
        deps deps-card deps-test deps-bench configure-card configure-test configure-bench

all: build

# $(call install_missing,PACKAGES): nothing to do, and no root needed, when
# every one is installed. Otherwise root installs what is missing, showing
# apt's progress; anyone else is told what to install.
define install_missing
	@installed=" $$(dpkg-query -W -f='$${Status} $${Package}\n' $(1) 2>/dev/null | sed -n 's/^install ok installed //p' | xargs) "; \
	missing=$$(for p in $(1); do [[ "$$installed" == *" $$p "* ]] || echo $$p; done | xargs); \
	[ -n "$$missing" ] || exit 0; \
	if [ "$$(id -u)" -ne 0 ]; then \
	  echo "Missing Debian packages: $$missing" >&2; \
	  echo "Installing them needs root: run 'apt-get install $$missing' as root once, then build as yourself." >&2; \
	  exit 1; \
	fi; \
	echo "Installing the missing Debian packages, which may take a few minutes: $$missing"; \
	set -o pipefail; \
	apt-get update -q && \
	DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing \
	  | { grep --line-buffered -v -e '^Selecting previously' -e '^(Reading database' -e '^Preparing to unpack' || true; }
endef

deps:
	$(call install_missing,$(PACKAGES))
deps-card:
	$(call install_missing,$(CARD_PACKAGES))
deps-test:
	$(call install_missing,$(CARD_PACKAGES) $(TEST_PACKAGES))
deps-bench:
	$(call install_missing,$(CARD_PACKAGES) $(BENCH_PACKAGES))

# $(call configure,TREE,OPTIONS,FIRST): configures TREE with the cache
# entries OPTIONS (NAME=VALUE ...) when its cache lacks one of them or holds
# another value, adding FIRST when TREE is not configured yet (or its last
# configuring failed). A tree configured so already is left alone: its build
# starts at once, and cmake --build configures it again by itself when a
# CMakeLists.txt changes.
define configure
	@options="$(addprefix -D,$(2))"; configured=yes; \
	[ -f $(1)/Makefile ] || { configured=; options="$(addprefix -D,$(3)) $$options"; }; \
	for o in $(2); do grep -qx "$${o%%=*}:[A-Z]*=$${o#*=}" $(1)/CMakeCache.txt 2>/dev/null || configured=; done; \
	[ -n "$$configured" ] || { echo cmake -S . -B $(1) $$options && cmake -S . -B $(1) $$options; }
endef

# The card alone when the tree is new; what `make test` or `make bench` added
# to it stays.
configure-card: deps-card
	$(call configure,$(BUILD),KITTYCARD_WERROR=$(WERROR),BUILD_TESTING=OFF KITTYCARD_BENCH=OFF)
configure-test: deps-test
	$(call configure,$(BUILD),BUILD_TESTING=ON KITTYCARD_BENCH=ON KITTYCARD_WERROR=$(WERROR))
configure-bench: deps-bench
	$(call configure,$(BUILD),KITTYCARD_BENCH=ON KITTYCARD_WERROR=$(WERROR),BUILD_TESTING=OFF)

# Both programs: build/kittycard (full screen) and build/kittycard-windowed.
build: configure-card
	cmake --build $(BUILD) -j $(JOBS) --target kittycard kittycard-windowed

run: configure-card
	cmake --build $(BUILD) -j $(JOBS) --target kittycard-windowed
	./$(BUILD)/kittycard-windowed

# Everything: the card, the tests and the benchmarks (so that they keep
# building and clang-tidy sees them).
build-all: configure-test
	cmake --build $(BUILD) -j $(JOBS)

# Every test, then again under the sanitizers.
test: build-all tidy
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

# Every warning of the checks in .clang-tidy is an error; the build's
# compile_commands.json says how each source is compiled. A line as each
# source is done.
tidy: configure-test
	@echo "clang-tidy on $(words $(SOURCES)) sources, $(JOBS) at a time"
	@n=$(words $(SOURCES)); i=0; for f in $(SOURCES); do echo "$$((++i))/$$n $$f"; done | \
	  xargs -P $(JOBS) -n 2 bash -c \
	  'set -o pipefail; clang-tidy -p $(BUILD) --quiet "$$2" 2>&1 | { grep -v " warnings\? generated\.$$" || true; }; \
	   status=$$?; echo "clang-tidy [$$1] $$2"; exit $$status' _

test-asan: deps-test
	$(call configure,$(ASAN_BUILD),CMAKE_BUILD_TYPE=Debug KITTYCARD_SANITIZE=ON KITTYCARD_BENCH=OFF KITTYCARD_WERROR=$(WERROR))
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

art: configure-card
	cmake --build $(BUILD) -j $(JOBS) --target kittycard-art
	./$(BUILD)/tools/kittycard-art pictures

# One frame of the card on each back end, then the real programs under Xvfb:
# ours on the CPU back end against the GPU back end forced on this machine
# (OpenGL on Mesa's llvmpipe, and SDL's software renderer); last, side by
# side, the card on a 24-bit screen and on a 30-bit one, where SDL gives it no
# pixels and its frames go through Xlib.
CARD := bench/run_card.sh
bench: configure-bench
	cmake --build $(BUILD) -j $(JOBS) --target kittycard kittycard-windowed kittycard-bench \
	  kittycard-gpu kittycard-windowed-gpu kittycard-present-shim
	./$(BUILD)/bench/kittycard-bench
	$(CARD) --label "windowed, CPU back end" $(BUILD)/kittycard-windowed
	$(CARD) --label "windowed, GPU: SDL's pick" $(BUILD)/bench/kittycard-windowed-gpu
	$(CARD) --label "windowed, GPU: SDL software" $(BUILD)/bench/kittycard-windowed-gpu SDL_RENDER_DRIVER=software
	$(CARD) --screen 1920x1080 --label "full screen, CPU back end" $(BUILD)/kittycard
	$(CARD) --screen 1920x1080 --label "full screen, GPU: SDL's pick" $(BUILD)/bench/kittycard-gpu
	$(CARD) --label "windowed, 24 bits" $(BUILD)/kittycard-windowed \
	  --screen 1024x768x30 --label "windowed, 30 bits: frames put with Xlib" $(BUILD)/kittycard-windowed

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
