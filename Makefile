# Thin wrapper over CMake. Every target installs what is missing, configures once and builds
# incrementally into build/.
JOBS ?= $(shell nproc)
ARGS ?=
PREFIX ?= /usr/local

.PHONY: setup release play test bench sim validate install format clean fuzz fuzz-long

setup:
	@bash scripts/setup

build/release/build.ninja: | setup
	@cmake --preset release >/dev/null

build/ci/build.ninja: | setup
	@cmake --preset ci >/dev/null

# The release tree holds the tests and benchmarks too; playing needs only the program.
release: setup build/release/build.ninja
	@cmake --build build/release -j $(JOBS) --target fanus

play: release
	@./build/release/app/fanus play $(ARGS)

sim: release
	@./build/release/app/fanus sim $(ARGS)

validate: release
	@./build/release/app/fanus validate

# The program, its data folder, a desktop entry and an icon under PREFIX (default /usr/local).
install: release
	@cmake --install build/release --prefix $(PREFIX)

test: setup build/ci/build.ninja
	@cmake --build build/ci -j $(JOBS)
	@bash scripts/run-tests build/ci $(JOBS)

# Every fuzzer for its share of a minute in all, JOBS of them at a time, as CI runs them (a clang
# tree of its own in build/fuzz).
fuzz: setup
	@FANUS_FUZZ_JOBS=$(JOBS) FANUS_FUZZ_PARALLEL=$(JOBS) bash scripts/ci.d/fuzz build/ci

# Every fuzzer for 1,000,000 inputs, JOBS of them at a time.
fuzz-long: setup
	@FANUS_FUZZ_JOBS=$(JOBS) FANUS_FUZZ_PARALLEL=$(JOBS) FANUS_FUZZ_RUNS=1000000 bash scripts/ci.d/fuzz build/ci

bench: setup
	@test -f build/bench/build.ninja || cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFANUS_TESTS=OFF -DFANUS_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" $(ARGS) || true; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build
