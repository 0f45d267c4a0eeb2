# Terravex: `make play` builds and plays the game, `make test` builds and passes every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)

.PHONY: play test bench fuzz deps build build-asan clean

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTVX_SANITIZE=ON -DTVX_TESTS_ONLY=ON

build-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target unit_tests

# The game and its assets only; the tests and benchmarks are built by `make test` and `make bench`.
play: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target terravex
	cd $(BUILD) && ./terravex

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ./tests/unit_tests --gtest_brief=1
	$(MAKE) fuzz
	@echo "make test: all suites passed"

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_C_COMPILER=clang -DTVX_TESTS_ONLY=ON -DTVX_FUZZ=ON

# The four libFuzzer targets, each for FUZZ_SECONDS from the corpus kept in tests/fuzz/corpus,
# the course fuzzer on every core first and then the other three side by side (see
# tests/fuzz/run-fuzzers); what they find is written to $(FUZZ_BUILD)/findings.
fuzz: build $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_course fuzz_scores fuzz_image fuzz_sound
	tests/fuzz/run-fuzzers $(BUILD) $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	cd $(BUILD) && ./bench/benchmarks

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
