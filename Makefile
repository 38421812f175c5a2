# The two commands of the README: `make run` plays, `make test` runs every test.
JOBS ?= $(shell nproc)
RELEASE := build/release
DEBUG := build/debug
SANITIZE := build/sanitize
CMAKE_FLAGS ?=
# The test binary runs every test in one process, in a shuffled order whose seed it prints;
# GTEST_ARGS=--gtest_random_seed=N replays an order.
GTEST_ARGS ?=
RUN_TESTS = XDG_DATA_HOME=$(CURDIR)/$(1)/tests/scratch-data $(1)/tests/rubble_tests --gtest_shuffle $(GTEST_ARGS)

.PHONY: run play deps build test test-fast test-sanitize check-content bench format format-check clean

run: build
	$(RELEASE)/app/rubble $(ARGS)

play: run

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DRUBBLE_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(RELEASE) -j $(JOBS)

# Every test, then every test again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: deps test-fast check-content test-sanitize format-check

test-fast:
	cmake -S . -B $(DEBUG) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(DEBUG) -j $(JOBS)
	$(call RUN_TESTS,$(DEBUG))

# Every scene, prefab, asset and picture of content/ loads.
check-content: test-fast
	$(DEBUG)/app/rubble --check-content

test-sanitize:
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DRUBBLE_SANITIZE=ON -DRUBBLE_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZE) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  $(call RUN_TESTS,$(SANITIZE))

bench: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DRUBBLE_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(RELEASE) -j $(JOBS)
	for b in $(RELEASE)/bench/bench_*; do $$b; done

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

format-check:
	git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
