# Front door: `make demo` runs Orvane on the demo site, `make test` runs every test.
JOBS      ?= $(shell nproc)
# One test per core: the end-to-end tests wait on timers, which more than that would starve.
TEST_JOBS ?= $(JOBS)
CLANG_CXX ?= clang++-14
CLANG_CC  ?= clang-14

.PHONY: deps test unit demo bench format format-check build-test build-gcc build-release

deps:
	@scripts/install-deps

# The tracked C++ sources must be as clang-format writes them (`make format` does).
format-check: deps
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run -Werror || \
	  { echo "make test: the files above are not clang-formatted; 'make format' formats them" >&2; \
	    exit 1; }

# Test build: clang with the address and undefined-behaviour sanitizers and the fuzzers.
build-test: deps
	@cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=$(CLANG_CC) -DCMAKE_CXX_COMPILER=$(CLANG_CXX) \
	  -DORVANE_SANITIZE=ON -DORVANE_FUZZ=ON -DORVANE_WERROR=ON -DORVANE_BENCH=OFF >/dev/null
	@cmake --build build/test -j $(JOBS)

# The product and the unit tests with g++, warnings as errors: the code must build with both
# compilers. Optimised as released (g++ warns of some faults only then), without debug
# information, which would make this tree's build take a quarter longer.
build-gcc: deps
	@cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
	  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DORVANE_WERROR=ON -DORVANE_BENCH=OFF \
	  >/dev/null
	@cmake --build build/gcc -j $(JOBS) --target unit

build-release: deps
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build/release -j $(JOBS)

test: format-check build-test build-gcc
	@cd build/gcc && ctest -L unit --output-on-failure -j $(TEST_JOBS)
	@cd build/test && ctest --output-on-failure -j $(TEST_JOBS)

# The inner loop: rebuild what the unit tests run in build/test, then run them.
unit:
	@cmake --build build/test -j $(JOBS) --target unit
	@cd build/test && ctest -L unit --output-on-failure -j $(JOBS)

demo: build-release
	@scripts/demo build/release

bench: build-release
	@scripts/bench build/release

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i
