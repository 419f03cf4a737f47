# A thin layer over CMake that builds and tests both deliverables.
#   make test    builds kqphysics (x86-64) and kqphysics32 (i386) and runs every test of both
#   make demo    builds the x86-64 library and runs the demo host
#   make asan    the x86-64 tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   make bench   installs the two peer engines, builds and runs the benchmarks (x86-64): the micro-benchmarks,
#                then every standard scene in kqphysics, Bullet and ODE, ending with the table, and the step-cost
#                breakdown from a second build of kqphysics with the phase clocks (build/timers)
#   make bench-scenes  only the scenes and their table
#   make fuzz    installs clang and libFuzzer, builds the fuzz targets (tests/fuzz) under ASan+UBSan and runs each
#                for FUZZ_SECONDS (make -j3 fuzz runs three at once); what they find lands in $(BUILD)/fuzz/artifacts
# WERROR=ON turns warnings into errors (CI sets it).

JOBS   ?= $(shell nproc)
WERROR ?= OFF
BUILD  ?= build
CMAKE   = cmake -S . -DKQ_WERROR=$(WERROR)
CTEST   = ctest --output-on-failure -j $(JOBS) --timeout 600
FUZZ_SECONDS ?= 180
FUZZ_TARGETS  = hull mesh compound world

.PHONY: all deps x64 i386 test demo asan bench bench-build bench-scenes fuzz fuzz-build clean

all: x64 i386

deps:
	@scripts/install-deps.sh

x64: deps
	$(CMAKE) -B $(BUILD)/x64 > /dev/null
	cmake --build $(BUILD)/x64 -j $(JOBS)

i386: deps
	$(CMAKE) -B $(BUILD)/i386 -DKQ_I386=ON > /dev/null
	cmake --build $(BUILD)/i386 -j $(JOBS)

test: x64 i386
	$(CTEST) --test-dir $(BUILD)/x64
	$(CTEST) --test-dir $(BUILD)/i386
	@file -L $(BUILD)/x64/libkqphysics.so $(BUILD)/i386/libkqphysics32.so

demo: x64
	$(BUILD)/x64/kqdemo

asan: deps
	$(CMAKE) -B $(BUILD)/asan -DKQ_SANITIZE=ON -DKQ_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug > /dev/null
	cmake --build $(BUILD)/asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(CTEST) --test-dir $(BUILD)/asan

bench-build: deps
	@scripts/install-deps.sh bench
	$(CMAKE) -B $(BUILD)/x64 > /dev/null
	cmake --build $(BUILD)/x64 -j $(JOBS) --target all kqscenes
	$(CMAKE) -B $(BUILD)/timers -DKQ_STEP_TIMERS=ON > /dev/null
	cmake --build $(BUILD)/timers -j $(JOBS) --target kqscene_kq

bench: bench-build
	@for b in $(BUILD)/x64/bench/kqbench_*; do [ -x "$$b" ] && "$$b" || true; done
	@bench/run-scenes.sh $(BUILD)/x64/bench $(BUILD)/x64/bench/scenes.txt $(BUILD)/timers/bench

bench-scenes: bench-build
	@bench/run-scenes.sh $(BUILD)/x64/bench $(BUILD)/x64/bench/scenes.txt $(BUILD)/timers/bench

# clang warns of things g++ does not (CI's WERROR is for g++): the fuzz build keeps warnings as warnings.
fuzz-build: deps
	@scripts/install-deps.sh fuzz
	$(CMAKE) -B $(BUILD)/fuzz -DKQ_WERROR=OFF -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DKQ_FUZZ=ON \
	    -DKQ_BENCH=OFF > /dev/null
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target $(addprefix kqfuzz_,$(FUZZ_TARGETS))

fuzz: $(addprefix fuzz-,$(FUZZ_TARGETS))

fuzz-%: fuzz-build
	tests/fuzz/run-fuzz.sh $(BUILD)/fuzz $* $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)
