# Thin driver over CMake. `make demo` and `make test` install what they need.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 15
FUZZ_SEED ?= 1
CMAKE_GEN := -G Ninja
# The leak checker's own record of dynamic TLS blocks goes wrong with this
# glibc: its tracer faults on a bogus range it recorded and the run fails
# with no leak. Without that record the blocks are still found through the
# thread's static TLS, which it scans.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0

.PHONY: deps build test unit-test asan-build asan-test tsan-test fuzz-build fuzz-test fuzz fault-sweep tracker-write-sweep assignment-faults day-test bench demo clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

unit-test: build
	cd build && ctest --output-on-failure -j $(JOBS) --timeout 300

# The sanitizer build: AddressSanitizer and UBSan, built by clang so that
# the libFuzzer targets are built in it too, beside the tests, from the same
# objects (a build of their own compiled the whole product once more).
ASAN_CONFIGURE := cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTV_SANITIZE=ON -DTV_FUZZ=ON -DTV_BENCH=OFF

asan-build: deps
	$(ASAN_CONFIGURE)
	cmake --build build-asan -j $(JOBS)

# Unit and integration tests again under AddressSanitizer and UBSan.
asan-test: asan-build
	cd build-asan && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) --timeout 600

# The tests labelled "threads" again under ThreadSanitizer.
tsan-test: deps
	cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_TSAN=ON -DTV_BENCH=OFF
	cmake --build build-tsan -j $(JOBS) --target thread_tests
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) --timeout 600 -L threads

# Every call of every fault-sweep scenario, and every step of its writes on
# disk, failed in turn, on the sanitizer build (`make asan-test` runs a
# spread of them).
fault-sweep: asan-build
	$(SANITIZER_ENV) python3 tests/fault_sweep/fault_sweep.py build-asan --long --jobs $(JOBS)

# Every step of tlwatch's own writes over a short day failed in turn, and
# the tracker ended after each, from its first tracker and from one started
# after midnight; and the disk full for a while (`make test` fails a spread
# of them).
tracker-write-sweep: build
	python3 tests/day/write_sweep.py build --long --jobs $(JOBS)

# Every call of the project assignments over several items failed in turn
# (`make unit-test` fails a spread of them).
assignment-faults: build
	cd build && TALLYVANE_EVERY_CALL=1 ctest --output-on-failure -j $(JOBS) --timeout 3600 -R AssignmentFaults

# Many generated days played through tlwatch with every kind of event, the
# work log entered at random moments (`make test` plays a few quiet ones).
DAY_SEEDS ?= 1-40
# DAY_KINDS=import,dst narrows the kinds of event (tests/day/day_plan.py).
DAY_KINDS ?=
day-test: build
	python3 tests/day/day_test.py build --seeds $(DAY_SEEDS) $(if $(DAY_KINDS),--kinds $(DAY_KINDS)) --jobs $(JOBS)

fuzz-build: deps
	$(ASAN_CONFIGURE)
	cmake --build build-asan -j $(JOBS) --target fuzzers

# Every libFuzzer target under ASan and UBSan, side by side over the cores,
# for its own fixed number of inputs (fuzz/<name>/runs) from a fixed seed:
# the same inputs on every machine.
fuzz-test: fuzz-build
	scripts/run-fuzzers.sh build-asan runs $(FUZZ_SEED) $(JOBS)

# Every libFuzzer target for FUZZ_SECONDS each, as far as the machine gets
# (FUZZ_SEED=2 and on try other inputs).
fuzz: fuzz-build
	scripts/run-fuzzers.sh build-asan seconds=$(FUZZ_SECONDS) $(FUZZ_SEED) $(JOBS)

test: unit-test asan-test tsan-test fuzz-test

bench: build
	scripts/run-benchmarks.sh build

demo: build
	scripts/demo.sh build

clean:
	rm -rf build build-asan build-tsan
