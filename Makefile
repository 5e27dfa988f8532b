# A thin layer over CMake: `make play` builds and starts the game, `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all build play-build play test sanitize format install uninstall package fuzz bench bench-build web serve web-test web-bench web-lint \
        windows dist clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The game alone, optimised, in a build of its own that needs no test libraries (nor tmux):
# what `make play` starts and `make install` installs.
play-build:
	cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DX7_TESTS=OFF
	cmake --build build-play -j $(JOBS) --target x7bomber

play: play-build
	./build-play/x7bomber

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DX7_SANITIZE=ON"

# Every C++ file rewritten as .clang-format says, and the page's code as prettier writes it;
# .ci/format and .ci/web check the same without writing.
format:
	git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format -i
	[ ! -d web/node_modules ] || (cd web && npx prettier --write --log-level warn .)

# PREFIX/bin/x7bomber, stripped, and its manual PREFIX/share/man/man6/x7bomber.6; `make
# uninstall` with the same PREFIX removes exactly those files.
install: play-build
	cmake --install build-play --prefix "$(PREFIX)" --strip

uninstall: play-build
	cmake -DBUILD=build-play -DPREFIX="$(PREFIX)" -P cmake/uninstall.cmake

# A Debian package of the game, in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

# The fuzz target (clang, with the sanitizers) for FUZZ_SECONDS from the committed corpus.
FUZZ_SECONDS ?= 60
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) .ci/fuzz

# The benchmarks, optimized in a build of their own: the in-process ones, then the figures of
# the whole program beside their limits. -O2, since GCC 12 at -O3 warns falsely (-Wrestrict).
bench: bench-build
	./build-bench/bench/x7bench
	bench/process_bench build-bench/x7bomber build-bench/bench/x7bench

# What hosting costs: 200 sessions open over SSH through a real sshd (bench/door_bench).
door-bench: bench-build
	bench/door_bench build-bench/x7bomber

# The benchmarks built and not run: CI builds them, so that they keep up with the code.
bench-build:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DX7_TESTS=OFF -DX7_BENCH=ON
	cmake --build build-bench -j $(JOBS)

# The web edition: the game compiled to WebAssembly and its page, as the folder build-web/site
# and as the single file build-web/x7bomber.html; `make serve` shows the folder on
# http://127.0.0.1:$(PORT)/ and `make web-test` plays both in headless Chromium and Firefox.
PORT ?= 8080
web:
	[ web/node_modules/.package-lock.json -nt web/package-lock.json ] || (cd web && npm ci --no-audit --no-fund)
	cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build build-web -j $(JOBS)

serve: web
	node web/serve.mjs build-web/site $(PORT)

# The browser tests, the page for screen readers, recordings saved and opened on the page,
# and the module under Node.js's WASI on pipes against the native program.
web-test: web build
	cd web && node --test browser.test.mjs accessibility.test.mjs recording.test.mjs wasi_pipes.test.mjs

# eslint over the page's code, its build, server, tests and benchmark (web/eslint.config.js).
web-lint:
	[ web/node_modules/.package-lock.json -nt web/package-lock.json ] || (cd web && npm ci --no-audit --no-fund)
	cd web && npx eslint .

# Key-to-screen time of the page against a bare terminal-widget page, in Chromium and Firefox.
web-bench: web
	cd web && node key_bench.mjs

# The Windows program, cross-compiled with mingw-w64: build-windows/x7bomber.exe.
windows:
	cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DX7_TESTS=OFF
	cmake --build build-windows -j $(JOBS) --target x7bomber

# The release files in dist/: the static Linux program, the Debian package, the Windows zip,
# the single-file web page and their SHA256SUMS (release/dist.sh says which is which).
dist: windows web
	JOBS=$(JOBS) release/dist.sh

clean:
	rm -rf build build-play build-asan build-bench build-web build-fuzz build-windows build-dist dist
