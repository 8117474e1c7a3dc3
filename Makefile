# Two entry points for a fresh Debian 12 machine; each installs what it lacks.
#   make run    build and start the window
#   make test   build and run every test (sanitizers, Windows under wine, fuzzer)
# Further targets: make bench (release benchmarks), make install (see below).

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

PREFIX ?= /usr/local

.PHONY: run test bench windows fuzz install clean

run:
	@scripts/install-deps run
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DRESTART_BUILD_TESTS=OFF $(CMAKE_FLAGS) > /dev/null
	@cmake --build build/release --target restart-reader
	@build/release/app/restart-reader

# The core and its tests for 64-bit Windows; run under wine by ctest below.
windows:
	@cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Debug -DRESTART_BUILD_GUI=OFF -DRESTART_WERROR=ON > /dev/null
	@cmake --build build/windows --target restart_tests

test:
	@scripts/install-deps test
	@$(MAKE) --no-print-directory windows
	@$(MAKE) --no-print-directory fuzz
	@cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DRESTART_WERROR=ON -DRESTART_SANITIZE=ON \
	  -DRESTART_WINDOWS_TESTS=$(CURDIR)/build/windows/tests/restart_tests.exe \
	  -DRESTART_FUZZER=$(CURDIR)/build/fuzz/tests/fuzz/parse_value_fuzzer \
	  $(CMAKE_FLAGS) > /dev/null
	@cmake --build build/test
	@cd build/test && ctest --output-on-failure -j $(JOBS)

# The libFuzzer target for ParseValue, built with clang; run by ctest above.
fuzz:
	@cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DRESTART_FUZZ=ON -DRESTART_WERROR=ON > /dev/null
	@cmake --build build/fuzz

bench:
	@scripts/install-deps test
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DRESTART_BUILD_TESTS=OFF -DRESTART_BUILD_BENCH=ON > /dev/null
	@cmake --build build/bench
	@for b in build/bench/bench/*_bench; do $$b; done

# The window, its desktop entry and the restart file type, under $(PREFIX);
# DESTDIR=<folder> stages them for a package instead.
install:
	@scripts/install-deps run
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DRESTART_BUILD_TESTS=OFF $(CMAKE_FLAGS) > /dev/null
	@cmake --build build/release -j $(JOBS) --target restart-reader
	@DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build
