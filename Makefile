# What a user types. Every target first installs missing Debian packages.
BUILD ?= build
BENCH_BUILD ?= build-release
JOBS ?= $(shell nproc)

.PHONY: all bootstrap build test bench run clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVRINEL_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Benchmarks run inside a private desktop, so the figures with a real player, real windows
# and a compositor never depend on the user's own session.
bench: bootstrap
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	tests/harness/with-desktop $(BENCH_BUILD)/bin/tovrinel_bench
	# The Wayland path's figures, beside the X11 path's above, on a private headless sway.
	tests/harness/with-sway $(BENCH_BUILD)/bin/tovrinel_bench --benchmark_filter=WaylandPath

run: build
	scripts/run-island $(BUILD)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD)

# The Debian package, built with Debian's own tools under $(BUILD)/package.
.PHONY: package test-package
package: bootstrap
	scripts/build-package $(BUILD) $(JOBS)

# Lintian, then install, start, autostart and remove it as a user would (needs root or sudo).
test-package: package
	scripts/test-package $(BUILD)
