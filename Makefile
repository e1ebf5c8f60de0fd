# What a user types. Every target first installs missing Debian packages.
BUILD ?= build
BENCH_BUILD ?= build-release
JOBS ?= $(shell nproc)

.PHONY: all bootstrap build test bench run clean test-desktops

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVRINEL_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE desktops-other

# Benchmarks run inside a private desktop, so the figures with a real player, real windows
# and a compositor never depend on the user's own session.
bench: bootstrap
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	TOVRINEL_DESKTOP_READY=$(BENCH_BUILD)/bin/tovrinel-desktop-ready tests/harness/with-desktop $(BENCH_BUILD)/bin/tovrinel_bench

run: build
	scripts/run-island $(BUILD)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD)

# The whole desktop matrix (tests/desktops): every window manager, installed first, with
# each compositor. make test runs openbox's rows.
test-desktops: build
	@scripts/bootstrap scripts/desktop-packages.txt
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L desktops
