# Drives CMake and Ninja. `make` builds into build/ (programs in build/bin/), `make test` runs every
# test, `make asan` runs them again under AddressSanitizer and UndefinedBehaviorSanitizer, `make
# tsan` runs the tests whose code runs threads (the commit batch, FileCrc32, pelk's) under
# ThreadSanitizer.
# `make demo` runs pelk and mirt on a sample system in build/demo/, `make install PREFIX=/usr/local`
# installs the programs, manual pages and documentation (DESTDIR is honoured), `make deb` builds
# a Debian package in build/. `make fuzz` builds the fuzzers with clang in build-fuzz/ and runs each
# for FUZZ_SECONDS; `make reliability` runs the reliability tests and the fuzzers and rewrites the
# figures in docs/RELIABILITY.md.
# Every target but `clean` first runs scripts/bootstrap, which installs the Debian packages that are
# missing and adds the i386 architecture for jamnntpd, after one line saying what it will change.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all bootstrap configure test asan tsan bench fuzz reliability demo install deb clean

all: bootstrap
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

bootstrap:
	@scripts/bootstrap

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The reliability crash sweep runs pelk some thousand times to check the end states after each
# stop; `make test` runs it, and under the sanitizers pelk's and mirt's own sweeps cover the same
# code at a fraction of the time.
asan: bootstrap
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DPELK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -E '^(Faults|FlowFileFaults)/CrashRecoveryTest'


# Only the test programs with threads are built; pelk's tests run the built pelk (and msgtool), so
# its background work is checked end to end too. Any report fails the test.
tsan: bootstrap
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DPELK_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target dos_tests fidoutil_tests pelk_tests mirt
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) \
	  -R '(^CommitBatch|CommitBatchFailingFlush\.|^FileCrc32Test\.)'
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) \
	  -L pelk

bench: bootstrap
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cmake --build $(BENCH_BUILD) --target run_benchmarks

fuzz: bootstrap
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
	  -DPELK_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	fuzz/run_fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The record is rewritten even when a fuzzer found a crash; the figures then say so.
reliability: all
	$(MAKE) fuzz; reliability/update_record $(BUILD) $(FUZZ_BUILD)

demo: bootstrap
	BUILD=$(BUILD) JOBS=$(JOBS) scripts/demo

install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

deb: all
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
