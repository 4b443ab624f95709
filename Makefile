# The two commands of the README:
#   make run    builds and starts the display program (headless without a screen)
#   make test   builds with AddressSanitizer + UBSan and runs every test
# Further: make tsan (ThreadSanitizer run of the concurrency modules), make bench,
# make fuzz (each fuzz target for FUZZ_SECONDS, a minute by default),
# make format-check (the C++ lines written since FORMAT_BASE against .clang-format; CI runs it).

JOBS ?= $(shell nproc)
# Most program tests wait on the program's timers, its peers and the screen
# rather than compute: two tests more than cores keep a two-core machine's
# cores busy, and a large one's memory (an in-process program test under
# ASan takes 0.7 GB) is not overrun.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 2 )))
ROOT ?= $(CURDIR)/var

.PHONY: deps deps-run run test tsan bench fuzz format-check release clean

FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=

# What building and running the program need; deps adds the test tools.
deps-run:
	@bash scripts/install-deps.sh run

deps:
	@bash scripts/install-deps.sh test

# The program and the debug-command shell only: no tests, no benchmarks.
release: deps-run
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DNRV_BUILD_BENCH=OFF
	cmake --build build/release -j $(JOBS) --target cabshell shellbridge

run: release
	bash scripts/run-cabshell.sh build/release/src/BoardServices/Cabshell/Startup/cabshell --root "$(ROOT)" $(ARGS)

# The tests' build uses clang (make deps installs it): with an empty compiler
# cache it builds in about two thirds of gcc's time, and its UBSan also checks
# conversions from floating point, which gcc's leaves out. The other builds
# (run, tsan, bench) use the default compiler, gcc on Debian, so both compile
# the tree. TEST_CC=gcc TEST_CXX=g++ builds the tests with gcc.
TEST_CC ?= clang
TEST_CXX ?= clang++

test: deps
	cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNRV_SANITIZE=address -DNRV_BUILD_BENCH=ON \
	  -DCMAKE_C_COMPILER=$(TEST_CC) -DCMAKE_CXX_COMPILER=$(TEST_CXX)
	cmake --build build/asan -j $(JOBS)
	cd build/asan && ctest --output-on-failure -j $(TEST_JOBS) --timeout 300

# Concurrency modules under ThreadSanitizer (label "tsan" on their tests).
# Tasks started from the task table end without being joined, as on the
# device, so thread-leak reports are off; races and lock order are checked.
tsan: deps
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNRV_SANITIZE=thread -DNRV_BUILD_BENCH=OFF
	cmake --build build/tsan -j $(JOBS)
	cd build/tsan && TSAN_OPTIONS=report_thread_leaks=0 ctest --output-on-failure -j $(JOBS) -L tsan --timeout 600

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DNRV_BUILD_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# Builds the fuzz entry points with clang and libFuzzer and runs each for
# FUZZ_SECONDS; crashing inputs land in fuzz/regressions/, which the tests replay.
fuzz: deps
	bash scripts/fuzz.sh $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# FORMAT_BASE empty: the last commit that changed .clang-format (see the script).
FORMAT_BASE ?=
format-check:
	bash scripts/format-check.sh $(FORMAT_BASE)

clean:
	rm -rf build
