# The two commands: `make demo` (build everything, run the installer) and
# `make test` (build everything, run every test). Both run tools/setup.sh first.
SHELL := /bin/bash
TOP := $(CURDIR)
JOBS ?= $(shell nproc)

.PHONY: all setup build build-host build-i686 build-x64 test demo dist clean build-i686-tests test-i686
.PHONY: build-fuzz fuzz

all: build

setup:
	@bash tools/setup.sh

build-host: setup
	@cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build/host -j $(JOBS)

build-i686: build-host
	@cmake -S . -B build/i686 -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(TOP)/cmake/toolchain-i686.cmake \
	  -DZMTPACK=$(TOP)/dist/zmtpack >/dev/null
	@cmake --build build/i686 -j $(JOBS)

build-x64: build-host
	@cmake -S . -B build/x64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(TOP)/cmake/toolchain-x86_64.cmake \
	  -DZMTPACK=$(TOP)/dist/zmtpack >/dev/null
	@cmake --build build/x64 -j $(JOBS)

build: build-host build-i686 build-x64 build-fuzz
	@printf 'subdirs("host")\nsubdirs("x64")\nsubdirs("fuzz")\n' > build/CTestTestfile.cmake

# Fuzz targets of every parser of outside input (clang, libFuzzer, ASan and
# UBSan) in their own tree; `make test` replays their corpora, `make fuzz`
# runs each for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
build-fuzz: setup
	@cmake -S . -B build/fuzz -G Ninja -DZEMTAR_FUZZ=ON -DCMAKE_BUILD_TYPE= \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build/fuzz -j $(JOBS)

fuzz: build-fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) tests/fuzz/run.sh

test: build
	@tools/with-display.sh ctest --test-dir build --output-on-failure -j $(JOBS)

# The shipping 32-bit programs run end to end, with the 32-bit test programs,
# in an emulated x86 machine (tools/i686-vm/; see the README for the times).
# Everything there runs about 20 times slower: the tests' time limits are
# stretched 10 times (the limits leave room already).
build-i686-tests: build-i686
	@cmake -S . -B build/i686-tests -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(TOP)/cmake/toolchain-i686-tests.cmake \
	  -DZMTPACK=$(TOP)/dist/zmtpack -DZEMTAR_DIST=$(TOP)/build/i686-tests/dist -DZEMTAR_UNDER_TEST=$(TOP)/dist \
	  -DZEMTAR_TEST_TIME_SCALE=10 >/dev/null
	@cmake --build build/i686-tests -j $(JOBS)

test-i686: build-i686-tests
	@bash tools/setup.sh --i686-vm
	@tools/i686-vm/image.sh
	@tools/i686-vm/test.sh

demo: build
	@tools/demo.sh

# Reproducible release: the 32-bit installer built twice from clean trees,
# compared byte for byte, then copied to dist/ with its SHA-256.
dist: build-host
	@tools/dist.sh

clean:
	rm -rf build/host build/fuzz build/i686 build/i686-tests build/x64 build/wine build/CTestTestfile.cmake dist
