# The two commands of the README: `make play` and `make test`.
# Both install the missing Debian packages first, then configure and build.

# What the game needs to build and run; what the tests, benchmarks and scenarios add.
PLAY_PACKAGES := cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev \
                 fonts-dejavu-core libbox2d-dev nlohmann-json3-dev libpng-dev \
                 libsdl2-image-dev
TEST_PACKAGES := googletest libgtest-dev libbenchmark-dev python3 xvfb xauth clang libclang-rt-14-dev
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
PLAY_BUILD ?= build-play
PACKAGE_BUILD ?= build-package
# What CPack needs for the .deb: dpkg-shlibdeps (and `file`) to find its runtime dependencies.
PACKAGE_PACKAGES := dpkg-dev file
FUZZ_BUILD ?= build-fuzz
# `make fuzz`: seconds per target, targets run at once, and which targets.
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 1
FUZZ_TARGETS ?= json_reader command_line colour prefs_reader social_answers ad_unit_file \
                script_runner

.PHONY: play test deps build build-asan build-tsan build-play build-fuzz fuzz package bench \
        format clean

PACKAGES ?= $(PLAY_PACKAGES) $(TEST_PACKAGES)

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

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYVOLLEY_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKYVOLLEY_WERROR=ON \
	  -DSKYVOLLEY_SANITIZE=ON -DSKYVOLLEY_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# ThreadSanitizer: only the suites that touch threads (tests/CMakeLists.txt names them).
build-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYVOLLEY_WERROR=ON \
	  -DSKYVOLLEY_TSAN=ON -DSKYVOLLEY_BENCH=OFF -DSKYVOLLEY_TOOLS=OFF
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

test: build build-asan build-tsan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure -j $(JOBS)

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
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(PLAY_BUILD) $(PACKAGE_BUILD) $(FUZZ_BUILD)
