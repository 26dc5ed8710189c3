# Front door: `make demo` runs Orvane on the demo site, `make test` runs every test.
JOBS      ?= $(shell nproc)
TEST_JOBS ?= 4
CLANG_CXX ?= clang++-14
CLANG_CC  ?= clang-14

.PHONY: deps test demo bench format build-test build-gcc build-release

deps:
	@scripts/install-deps

# Test build: clang with the address and undefined-behaviour sanitizers and the fuzzers.
build-test: deps
	@cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=$(CLANG_CC) -DCMAKE_CXX_COMPILER=$(CLANG_CXX) \
	  -DORVANE_SANITIZE=ON -DORVANE_FUZZ=ON -DORVANE_WERROR=ON >/dev/null
	@cmake --build build/test -j $(JOBS)

# The same tree with g++, warnings as errors: the code must build with both compilers.
build-gcc: deps
	@cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DORVANE_WERROR=ON >/dev/null
	@cmake --build build/gcc -j $(JOBS)

build-release: deps
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build/release -j $(JOBS)

test: build-test build-gcc
	@cd build/test && ctest --output-on-failure -j $(TEST_JOBS)

demo: build-release
	@scripts/demo build/release

bench: build-release
	@scripts/bench build/release

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i
