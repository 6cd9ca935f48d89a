# The two commands of the README: `make play` and `make test`.
# Both install the missing Debian packages first, then configure and build.

# What the game needs to build and run; what the tests, benchmarks and scenarios add. The
# build encodes the sounds with vorbis-tools and cuts the font down with fonttools (without
# them the assets are larger, nothing else changes).
PLAY_PACKAGES := cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev \
                 fonts-dejavu-core libbox2d-dev nlohmann-json3-dev libpng-dev libvorbis-dev vorbis-tools \
                 fonttools
TEST_PACKAGES := googletest libgtest-dev libbenchmark-dev python3 xvfb xauth clang libclang-rt-14-dev \
                 lld
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
PLAY_BUILD ?= build-play
PACKAGE_BUILD ?= build-package
# What CPack needs for the .deb: dpkg-shlibdeps (and `file`) to find its runtime dependencies.
PACKAGE_PACKAGES := dpkg-dev file
FUZZ_BUILD ?= build-fuzz
# The web build (`make web`): emscripten, dpkg-source (it unpacks the libraries' Debian
# sources), the browser the tests drive and npm for their driver; npm only where none is
# installed: a Node.js from outside Debian ships its own, and Debian's npm package would
# replace that Node.js.
WEB_PACKAGES := emscripten dpkg-dev chromium python3 $(if $(shell command -v npm),,npm)
WEB_BUILD ?= build-web
# The host build whose asset baker and icon tool the web build runs (configured here unless it
# already is: `make test` hands it $(BUILD)).
WEB_HOST_BUILD ?= build-web-host
# What it takes from there; WEB_HOST_BUILT=1 (make test's) says they are built already, so
# that no two ninjas build in one folder at once.
WEB_HOST_TARGETS := sv_bake_assets sv_app_icon
# `make web` serves the site here; WEB_HOST=0.0.0.0 serves it on every interface (a phone on
# the same network opens the printed address).
WEB_HOST ?= 127.0.0.1
WEB_PORT ?= 8080
# Warnings stop the web build too: its compiler is Debian's emscripten, the version the sysroot
# is keyed by, so no newer compiler's warning comes unannounced (WEB_WERROR=OFF lets them by).
WEB_WERROR ?= ON
# `make fuzz`: seconds per target, targets run at once, and which targets.
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 1
FUZZ_TARGETS ?= json_reader command_line colour prefs_reader social_answers ad_unit_file \
                script_runner image_file sound_file

.PHONY: play test deps build build-configure build-asan build-tsan build-play build-fuzz fuzz package bench \
        format clean web web-build web-test test-native

PACKAGES ?= $(PLAY_PACKAGES) $(TEST_PACKAGES) $(WEB_PACKAGES)

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = "0" ]; then \
	    echo "installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "missing packages; run: sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

# The developer's build, which make test and make bench use; linked by lld (a fraction of the
# default linker's time for its hundred executables with their debug information).
build-configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYVOLLEY_WERROR=ON \
	  -DSKYVOLLEY_LINKER=lld

build: build-configure
	cmake --build $(BUILD) -j $(JOBS)

# The sanitizer builds are built with clang: GCC builds build/, so make test keeps everything
# warning-free under both compilers (clang is the web build's too), and clang compiles the
# instrumented code in about 60 % of GCC's CPU time. A cache made with another compiler goes
# first (CMake would drop the options given here).
SANITIZER_CACHE_CHECK = @if [ -f $(1)/CMakeCache.txt ] && \
	  ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' $(1)/CMakeCache.txt; then \
	  rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles; fi

build-asan: deps
	$(call SANITIZER_CACHE_CHECK,$(ASAN_BUILD))
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKYVOLLEY_WERROR=ON \
	  -DCMAKE_CXX_COMPILER=clang++ -DSKYVOLLEY_SANITIZE=ON -DSKYVOLLEY_BENCH=OFF \
	  -DSKYVOLLEY_LINKER=lld
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# ThreadSanitizer: only the suites that touch threads (tests/CMakeLists.txt names them).
build-tsan: deps
	$(call SANITIZER_CACHE_CHECK,$(TSAN_BUILD))
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKYVOLLEY_WERROR=ON \
	  -DCMAKE_CXX_COMPILER=clang++ -DSKYVOLLEY_TSAN=ON -DSKYVOLLEY_BENCH=OFF -DSKYVOLLEY_TOOLS=OFF \
	  -DSKYVOLLEY_LINKER=lld
	cmake --build $(TSAN_BUILD) -j $(JOBS)

# A player's build: the game alone, and no -Werror (a newer compiler's warning must not stop it).
build-play:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PLAY_PACKAGES)"
	cmake -S . -B $(PLAY_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYVOLLEY_WERROR=OFF \
	  -DSKYVOLLEY_TESTS=OFF -DSKYVOLLEY_BENCH=OFF -DSKYVOLLEY_TOOLS=OFF
	cmake --build $(PLAY_BUILD) -j $(JOBS)

play: build-play
	./$(PLAY_BUILD)/skyvolley

# The .deb of the game alone (release build, no tests or tools): $(PACKAGE_BUILD)/skyvolley_*.deb.
package:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PLAY_PACKAGES) $(PACKAGE_PACKAGES)"
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYVOLLEY_WERROR=OFF \
	  -DSKYVOLLEY_TESTS=OFF -DSKYVOLLEY_BENCH=OFF -DSKYVOLLEY_TOOLS=OFF
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# The web app: the libraries built with emscripten from Debian's sources into a sysroot cached
# outside the clone (tools/web/build_sysroot.sh: built once per recipe and source version), the
# host's build-time tools, then the game as a static site in $(WEB_BUILD)/.
web-build: export NODE_PATH := /usr/share/nodejs
web-build:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PLAY_PACKAGES) $(WEB_PACKAGES)"
	@[ -f $(WEB_HOST_BUILD)/CMakeCache.txt ] || \
	  cmake -S . -B $(WEB_HOST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSKYVOLLEY_WERROR=OFF -DSKYVOLLEY_TESTS=OFF -DSKYVOLLEY_BENCH=OFF -DSKYVOLLEY_TOOLS=OFF
	@[ -n "$(WEB_HOST_BUILT)" ] || cmake --build $(WEB_HOST_BUILD) -j $(JOBS) --target $(WEB_HOST_TARGETS)
	@sysroot=$$(SV_WEB_JOBS=$(JOBS) tools/web/build_sysroot.sh) && \
	echo "emcmake cmake -S . -B $(WEB_BUILD) ... -DSKYVOLLEY_WEB_SYSROOT=$$sysroot" && \
	emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DSKYVOLLEY_WERROR=$(WEB_WERROR) -DSKYVOLLEY_WEB_SYSROOT=$$sysroot \
	  -DSKYVOLLEY_HOST_TOOLS=$(abspath $(WEB_HOST_BUILD))/SkyVolleyHostTools.cmake >/dev/null
	cmake --build $(WEB_BUILD) -j $(JOBS)

web: web-build
	python3 tools/web/serve.py --host $(WEB_HOST) --port $(WEB_PORT) $(WEB_BUILD)

# The browser tests (tests/web/run.sh: Chromium headless against the built site); `make test`
# adds --native with its build's game, which the seeded run in the page is compared with.
WEB_TEST_ARGS ?=
web-test: web-build
	@if [ -x tests/web/run.sh ]; then tests/web/run.sh $(WEB_BUILD) $(WEB_TEST_ARGS); \
	else echo "web-test: no tests/web/run.sh yet; the site built"; fi

# make test's one CTest run over the three builds' tests (its CTestTestfile.cmake names the
# builds; `cd build-tests && ctest -R asan.` runs theirs again) and the web phase's log.
TEST_RUN ?= build-tests

# What the web build takes from build/ first (its asset baker and icon tool, and the game its
# page is compared with); then the web build and its browser tests run beside the rest of
# build/, the sanitizer builds and the suites (it is built by a ninja of its own, which never
# builds in build/ beside make test's), their output kept in build-tests/web.log and printed
# after the native suites'. Either part failing fails the run, and the end says which.
test: build-configure
	cmake --build $(BUILD) -j $(JOBS) --target $(WEB_HOST_TARGETS) skyvolley
	@mkdir -p $(TEST_RUN); cd $(TEST_RUN) && rm -f web.status Testing/Temporary/LastTest*.log
	@echo "make test: the web build and its browser tests run beside the native ones ($(TEST_RUN)/web.log)"; \
	( $(MAKE) --no-print-directory web-test WEB_HOST_BUILD=$(BUILD) WEB_HOST_BUILT=1 \
	    WEB_TEST_ARGS="--native $(abspath $(BUILD))/skyvolley" >$(TEST_RUN)/web.log 2>&1; \
	  echo $$? >$(TEST_RUN)/web.status ) & \
	native=0; { cmake --build $(BUILD) -j $(JOBS) && \
	  $(MAKE) --no-print-directory test-native; } || native=1; \
	wait; web=$$(cat $(TEST_RUN)/web.status 2>/dev/null || echo 1); \
	echo "== the web build and its browser tests ($(TEST_RUN)/web.log):"; cat $(TEST_RUN)/web.log; \
	cd $(TEST_RUN); log=Testing/Temporary/LastTest.log; failed=Testing/Temporary/LastTestsFailed.log; \
	if [ $$native != 0 ]; then echo "make test: FAILED: the native builds or suites:" \
	  $$(cut -d: -f2- $$failed 2>/dev/null); fi; \
	if [ $$web != 0 ]; then echo "make test: FAILED: the web build or its browser tests (above)"; fi; \
	echo "summary: $$(( $$(grep -cs '^Test Passed' $$log) + $$(grep -c '^ok ' web.log) )) passed," \
	  "$$(( $$(cat $$failed 2>/dev/null | wc -l) + $$(grep -c '^FAIL ' web.log) )) failed"; \
	[ $$native = 0 ] && [ $$web = 0 ]

# make test's part after build/ (which it must not build again: the web phase uses it beside):
# the sanitizer builds, then every native test in one run, so that the three builds' suites
# share the cores, the longest first. Four more tests at once than cores: the window scenario
# of build/ and build-asan/, twice each, runs in real time and mostly waits for its frames.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 4 )))
# The suites yield the cores to the web phase beside them: its browser tests run in real time
# and end make test after a change, while the suites have time to spare.
TEST_NICE ?= 10
test-native: build-asan build-tsan
	@mkdir -p $(TEST_RUN)
	@printf 'subdirs("%s")\n' $(abspath $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)) \
	  >$(TEST_RUN)/CTestTestfile.cmake
	cd $(TEST_RUN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  nice -n $(TEST_NICE) ctest --output-on-failure -j $(TEST_JOBS)

# libFuzzer targets (fuzz/): clang, ASan+UBSan, the whole engine instrumented for coverage.
build-fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
	  -DSKYVOLLEY_WERROR=ON -DSKYVOLLEY_SANITIZE=ON -DSKYVOLLEY_FUZZ=ON \
	  -DSKYVOLLEY_TESTS=OFF -DSKYVOLLEY_BENCH=OFF -DSKYVOLLEY_TOOLS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

# Each target for FUZZ_SECONDS (FUZZ_PARALLEL at once); prints executions per second and the
# coverage reached, and fails if a target found an input that breaks it.
fuzz: build-fuzz
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_PARALLEL) $(FUZZ_TARGETS)

# The soak's minute-by-minute report, then one table of every measure, its goal, the figure
# and the bare reference (bench/table.py runs the other benchmarks; an Xvfb server for the
# windowed rows when there is no display).
bench: build
	./$(BUILD)/bench/bench_soak
	./$(BUILD)/bench/bench_snapshot
	python3 bench/table.py $(BUILD)

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(PLAY_BUILD) $(PACKAGE_BUILD) $(FUZZ_BUILD) \
	  $(WEB_BUILD) $(WEB_HOST_BUILD) $(TEST_RUN)
