# What a user types. Every target first installs missing Debian packages.
BUILD ?= build
BENCH_BUILD ?= build-release
JOBS ?= $(shell nproc)

.PHONY: all bootstrap configure build test bench run clean test-sanitize fuzz soak test-desktops test-fresh

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVRINEL_WERROR=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Whether every test passes every time (not in CI: it takes a while). Installs the desktop
# matrix's managers first, so that its rows run rather than skip.
.PHONY: test-steady
test-steady: build
	@scripts/bootstrap scripts/desktop-packages.txt
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	scripts/test-steady $(BUILD) $(JOBS)

# Benchmarks run inside a private desktop, so the figures with a real player, real windows
# and a compositor never depend on the user's own session.
bench: bootstrap
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target tovrinel_bench
	TOVRINEL_DESKTOP_READY=$(BENCH_BUILD)/bin/tovrinel-desktop-ready tests/harness/with-desktop $(BENCH_BUILD)/bin/tovrinel_bench
	# The Wayland path beside the X11 path: a private headless sway inside a private X desktop.
	TOVRINEL_DESKTOP_READY=$(BENCH_BUILD)/bin/tovrinel-desktop-ready tests/harness/with-desktop \
		tests/harness/with-sway $(BENCH_BUILD)/bin/tovrinel_bench --benchmark_filter=WaylandPath

# Only what it runs: the island, and the probe that tells when a private desktop is ready.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target tovrinel tovrinel-desktop-ready
	scripts/run-island $(BUILD)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)

# The Debian package, built with Debian's own tools under $(BUILD)/package.
.PHONY: package test-package
package: bootstrap
	scripts/build-package $(BUILD) $(JOBS)

# Lintian, then install, start, autostart and remove it as a user would (needs root or sudo).
test-package: package
	scripts/test-package $(BUILD)

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer;
# the first report ends the program that made it, so its test fails.
SANITIZE_BUILD ?= build-sanitize
test-sanitize: bootstrap
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVRINEL_WERROR=ON -DTOVRINEL_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target tovrinel_tests
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=abort_on_error=0:detect_stack_use_after_return=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) -LE install

# libFuzzer on every reader of outside text or bytes, FUZZ_SECONDS per target (make fuzz
# FUZZ_SECONDS=3600 for an hour each; FUZZ_TARGETS=Utf8Fuzzer for one).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz:
	@scripts/bootstrap scripts/debian-packages.txt scripts/fuzz-packages.txt
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTOVRINEL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target tovrinel_fuzzers
	scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The endurance run: SOAK_SECONDS (30 minutes) of hover, clicks, players and windows coming
# and going against the real island in a private desktop. make test runs a short form.
# A build folder that is already configured keeps its type: BUILD=build-release soaks a
# release build.
SOAK_SECONDS ?= 1800
soak: bootstrap
	test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVRINEL_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	TOVRINEL_SOAK_SECONDS=$(SOAK_SECONDS) tests/harness/with-desktop $(BUILD)/bin/e2e_tests --gtest_filter='Soak.*'

# The whole desktop matrix (tests/desktops): every window manager, installed first, with
# each compositor. make test runs the same rows, skipping those whose manager is missing.
test-desktops: build
	@scripts/bootstrap scripts/desktop-packages.txt
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L desktops

# The README's two commands, make test and then make run, on a fresh Debian 12 root of
# their own (scripts/test-fresh; needs root or sudo, some GiB of disk and the Debian
# mirror), then any FRESH_TARGETS in the same root on the same build, for example
# FRESH_TARGETS="test-sanitize fuzz FUZZ_SECONDS=8".
FRESH_TARGETS ?=
test-fresh:
	@scripts/bootstrap scripts/fresh-packages.txt
	scripts/test-fresh $(FRESH_TARGETS)
