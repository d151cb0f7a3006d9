# The two everyday commands: `make run` and `make test`; `make bench` for the
# benchmarks (bench/RESULTS.md).

BUILD_PACKAGES := cmake g++ make
TEST_PACKAGES := $(BUILD_PACKAGES) clang-format libgtest-dev libgmock-dev lame twolame ffmpeg mp3info eyed3 id3v2 lintian man-db groff-base dpkg-dev file clang-14 libclang-rt-14-dev tmux
# `make windows`: the cross compiler, Wine to run the tests, GoogleTest's
# sources to build them for Windows.
# groff renders the manual as text for the zip.
WINDOWS_PACKAGES := cmake make g++-mingw-w64-x86-64-posix wine64 googletest groff-base
# `make bench`: the peers it compares with, the timing and the plotting.
BENCH_PACKAGES := $(BUILD_PACKAGES) python3 mp3info libimage-exiftool-perl ffmpeg gnuplot-nox lame hyperfine time

JOBS ?= $(shell nproc 2>/dev/null || echo 2)

PREFIX ?= /usr/local

.PHONY: run test bench build build-asan build-tsan build-fuzz windows windows-zip fuzz install deb deps-build deps-test deps-windows deps-bench clean
# One step at a time, so that two package installs never run at once; the
# builds themselves run in parallel.
.NOTPARALLEL:

# Only what it starts, the program and its player: a fresh clone reaches the
# main menu without waiting for the tests' build.
run: deps-build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j $(JOBS) --target quavrix quavrix-player
	./build/quavrix

build: deps-build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j $(JOBS)

build-asan: deps-test
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUAVRIX_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)

# The tests that run threads, alone, under ThreadSanitizer: only their
# program is built.
build-tsan: deps-test
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUAVRIX_TSAN=ON >/dev/null
	cmake --build build-tsan -j $(JOBS) --target quavrix_threaded_tests

# The fuzz targets, built with clang for libFuzzer, ASan and UBSan.
build-fuzz: deps-test
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DQUAVRIX_FUZZ=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS)

# The Windows program, build-windows/quavrix.exe, cross-built with mingw-w64
# as a Release build without symbols; its tests run under Wine in a prefix
# of that tree, some through the POSIX tree's test program (hence build
# first).
windows: deps-windows build
	cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DQUAVRIX_HOST_BUILD=$(CURDIR)/build >/dev/null
	cmake --build build-windows -j $(JOBS)

# What a Windows user downloads: the program, README.txt and MANUAL.txt.
windows-zip: windows
	@ls build-windows/quavrix-*-windows.zip

test: deps-test build build-asan build-tsan build-fuzz windows
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -j $(JOBS)
	cd build-fuzz && ctest --output-on-failure -j $(JOBS)
	@# On a heavily loaded machine a Wine process now and then ends with
	@# status 1 and no output before the program has run (3 times in some
	@# 20 runs of this tree); a test that fails is run again, twice at most.
	cd build-windows && ctest --output-on-failure -j $(JOBS) --repeat until-pass:3

# Long fuzz runs: every target for FUZZ_SECONDS, all at once, each on a corpus
# kept in build-fuzz/corpus/ that grows from run to run. Findings land in
# build-fuzz/fuzz-artifacts/.
FUZZ_SECONDS ?= 600
fuzz: build-fuzz
	@cd build-fuzz && \
	status=0; pids=""; \
	for t in tests/fuzz/*_fuzzer; do \
	  name=$$(basename $$t _fuzzer); \
	  ../tests/fuzz/run_fuzzer.sh $$t ../tests/fuzz/corpus/$$name \
	    $(FUZZ_SECONDS) fuzz-artifacts/$$name corpus/$$name \
	    >fuzz-$$name.log 2>&1 & pids="$$pids $$!"; \
	done; \
	for p in $$pids; do wait $$p || status=1; done; \
	for l in fuzz-*.log; do echo "== $$l"; tail -n 4 $$l; done; \
	exit $$status

# DESTDIR, when set, is honoured by cmake --install from the environment.
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

deb: build
	@tools/need-packages dpkg-dev file
	cd build && cpack -G DEB

# BEFORE=/path/to/an/older/quavrix compares catalogues, memory and the
# browser's keys with it; the parallel floor's part is added to RESULTS.md.
bench: deps-bench
	bench/run.sh
	bench/parallel.sh $(BEFORE) >>bench/RESULTS.md

deps-build:
	@tools/need-packages $(BUILD_PACKAGES)

deps-test:
	@tools/need-packages $(TEST_PACKAGES)

deps-windows:
	@tools/need-packages $(WINDOWS_PACKAGES)

deps-bench:
	@tools/need-packages $(BENCH_PACKAGES)

clean:
	rm -rf build build-asan build-tsan build-fuzz build-windows
