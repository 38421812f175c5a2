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

.PHONY: run play deps build test test-fast test-sanitize check-content bench format format-check clean \
	web serve-web test-web bench-web install package check-package

run: build
	$(RELEASE)/app/rubble $(ARGS)

play: run

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DRUBBLE_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(RELEASE) -j $(JOBS)

# Every test, then every test again under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the web page in a browser. The sanitizer pass and the web build run side by side (the sanitized
# tests take one core for minutes, emscripten takes the rest); -O keeps each one's output whole.
test: deps test-fast check-content format-check
	$(MAKE) --no-print-directory -O -j3 test-sanitize web check-package
	$(MAKE) --no-print-directory test-web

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

# The installed game: PREFIX=/usr/local by default, DESTDIR for a staged install.
PREFIX ?= /usr/local
PACKAGE := build/package
install: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DRUBBLE_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)
	cmake --build $(RELEASE) -j $(JOBS)
	cmake --install $(RELEASE)

# build/package/rubble_<version>_amd64.deb, installed under /usr.
package: deps
	cmake -S . -B $(PACKAGE) -DCMAKE_BUILD_TYPE=Release -DRUBBLE_TESTS=OFF -DRUBBLE_BENCH=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DRUBBLE_GAMES_DIR=ON $(CMAKE_FLAGS)
	cmake --build $(PACKAGE) -j $(JOBS)
	cd $(PACKAGE) && cpack -G DEB

# The package built, its file list, validators and lintian checked, and the packaged game run.
check-package: package
	bash scripts/check-package.sh $(PACKAGE)

bench: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DRUBBLE_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(RELEASE) -j $(JOBS)
	for b in $(RELEASE)/bench/bench_*; do $$b; done

# The browser build: build/web/ holds the page (index.html, the service worker sw.js, and the
# module, manifest and icons under content-hashed names, each with gzip and brotli copies).
# Dependencies are built once into $(WEB_DEPS). Emscripten builds use at most 4 jobs.
WEB := build/web
WEB_BUILD := build/web-build
WEB_DEPS ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/rubble-web
WEB_JOBS := $(shell j=$(JOBS); [ $$j -gt 4 ] && j=4; echo $$j)
WEB_PORT ?= 8080
# Debian's emcc runs its JS optimiser under the machine's node, which needs Debian's modules.
WEB_ENV := NODE_PATH=/usr/share/nodejs RUBBLE_WEB_CACHE=$(WEB_DEPS) JOBS=$(WEB_JOBS)

# The header-only libraries, CMake, the native compiler (SQLite's source generator) and the font
# come from the desktop's packages.
web: deps
	$(WEB_ENV) bash scripts/web/install.sh
	$(WEB_ENV) bash scripts/web/build-deps.sh
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DRUBBLE_WEB_DEPS=$(abspath $(WEB_DEPS)) >/dev/null
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(WEB_JOBS)
	node scripts/web/package.js $(WEB_BUILD)/app/web app/web $(WEB)

# Serves the page on the loopback only: open http://127.0.0.1:$(WEB_PORT)/ on this machine.
serve-web: web
	node scripts/web/serve.js $(WEB) $(WEB_PORT)

# Builds the page, checks its server against bad requests, then plays it in headless Chromium with
# touch, as a desktop-sized page and as a phone.
test-web: web
	node scripts/web/test-serve.js
	NODE_PATH=$(abspath $(WEB_DEPS))/node/node_modules node scripts/web/test-web.js $(WEB)
	NODE_PATH=$(abspath $(WEB_DEPS))/node/node_modules node scripts/web/test-phone.js $(WEB)

# The page's transfer size, first frame on a slow network and frame rate at a phone's pixel
# density in headless Chromium. WEB_CORES=0,1 pins the browser to those cores (taskset).
WEB_CORES ?=
bench-web: web
	NODE_PATH=$(abspath $(WEB_DEPS))/node/node_modules $(if $(WEB_CORES),taskset -c $(WEB_CORES)) \
	  node bench/bench_web.js $(WEB)

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

format-check:
	git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
