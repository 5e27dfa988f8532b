# A thin layer over CMake: `make play` builds and starts the game, `make test` runs every test.
# Each build's settings are a preset of CMakePresets.json (`cmake --list-presets`), so that
# `cmake --preset NAME` makes the same build without make. BUILD and CMAKE_FLAGS change the
# test build's folder and add settings to it.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
# X7_MAINTAINER, the maintainer's NAME <EMAIL>, which --version, the manual and the package
# name: the release files need it (`make dist X7_MAINTAINER='...'`). A build given it, even
# empty, keeps it in its cache; one not given it keeps what its cache has.
MAINTAINER_FLAG = $(if $(filter undefined,$(origin X7_MAINTAINER)),,-DX7_MAINTAINER='$(X7_MAINTAINER)')
NEEDS_MAINTAINER = @[ -n '$(X7_MAINTAINER)' ] || { echo "$@: set X7_MAINTAINER to the maintainer's NAME <EMAIL> (make $@ X7_MAINTAINER='...')" >&2; exit 2; }

.PHONY: all build play-build play test sanitize mutants format install uninstall package fuzz bench \
        bench-build \
        web web-page web-tools serve web-test web-bench web-lint mutants-web \
        windows dist clean

all: build

build:
	cmake --preset test -B $(BUILD) $(CMAKE_FLAGS) $(MAINTAINER_FLAG)
	cmake --build $(BUILD) -j $(JOBS)

# The game alone, optimised, in a build of its own that needs no test libraries (nor tmux):
# what `make play` starts and `make install` installs.
play-build:
	cmake --preset play $(MAINTAINER_FLAG)
	cmake --build --preset play -j $(JOBS)

play: play-build
	./build-play/x7bomber

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# Mutation testing: one small change at a time to the core and the recording format, each
# rebuilt in build-mutants and tried on the fast tests; the changes no test notices are
# written to build-mutants/survivors.txt. MUTANTS_FILES='commands/*.cpp' takes only those
# files (a whole run takes hours); mutants/mutate.py says the rest.
mutants:
	JOBS=$(JOBS) MUTANTS_FILES="$(MUTANTS_FILES)" python3 mutants/mutate.py

# Every C++ file rewritten as .clang-format says, and the page's code as prettier writes it;
# .ci/format and .ci/web check the same without writing.
# Without npm the page's code is left as it is.
format:
	git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format -i
	if command -v npm >/dev/null; then $(MAKE) --no-print-directory web-tools && \
	  (cd web && npx --no-install prettier --write --log-level warn .); \
	else echo "format: no npm, so web/ is not formatted"; fi

# PREFIX/bin/x7bomber, stripped, and its manual PREFIX/share/man/man6/x7bomber.6 (below
# DESTDIR when it is given); `make uninstall` with the same PREFIX and DESTDIR removes exactly
# those files.
install: play-build
	cmake --install build-play --prefix "$(PREFIX)" --strip

uninstall:
	cmake --preset play > /dev/null
	cmake -DBUILD=build-play -DPREFIX="$(PREFIX)" -P cmake/uninstall.cmake

# A Debian package of the game, in $(BUILD).
package:
	$(NEEDS_MAINTAINER)
	$(MAKE) --no-print-directory build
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
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)

# The web edition: the game compiled to WebAssembly and its page, as the folder build-web/site
# and as the single file build-web/x7bomber.html; `make serve` shows the folder on
# http://127.0.0.1:$(PORT)/ and `make web-test` plays both in headless Chromium and Firefox.
PORT ?= 8080
web: web-page
	cmake --preset web $(MAINTAINER_FLAG)
	cmake --build --preset web -j $(JOBS)

# The npm packages, as web/package-lock.json pins them: the page needs only the terminal
# widget (the dependencies); the tests, the benchmark, lint and format need the tools too (the
# devDependencies: browser drivers, axe, eslint, prettier). A stamp in web/node_modules, which
# npm ci empties, says which install it holds; an install of the tools serves the page too,
# and is renewed as one, so that the page's build never takes the tools away.
WEB_LOCK := web/package.json web/package-lock.json
NPM_CI := npm ci --no-audit --no-fund
web-page: web/node_modules/.x7-page
web-tools: web/node_modules/.x7-tools
web/node_modules/.x7-page: $(WEB_LOCK)
	if [ -e web/node_modules/.x7-tools ]; then $(MAKE) --no-print-directory web-tools; \
	else cd web && $(NPM_CI) --omit=dev; fi
	touch $@
web/node_modules/.x7-tools: $(WEB_LOCK)
	cd web && $(NPM_CI)
	touch $@

serve: web
	node web/serve.mjs build-web/site $(PORT)

# Every web/*.test.mjs: the browser tests, the page for screen readers, recordings saved and
# opened on the page, the games the page keeps, the module under Node.js's WASI on pipes
# against the native program, the WASI host alone, the maps the module tells the host,
# make serve's server, and the page's content security policy.
# The tools come first, so that the page's build finds its widget in their install. No test
# takes a minute, and the longest file (the games the page keeps, in both browsers) about
# three; one that hangs fails after ten, by its name, and the run goes on.
web-test: web-tools
	$(MAKE) --no-print-directory web build
	cd web && node --test --test-timeout=600000 *.test.mjs

# A mutation run over the page's pure modules (web/formats.js, web/shared_links.js) by
# Stryker (web/stryker.config.mjs), not part of .ci/run: each small change to their code that
# their unit tests do not notice is listed in build-mutants/web-survivors.txt.
mutants-web: web-tools
	mkdir -p build-mutants
	cd web && JOBS=$(JOBS) X7_FORMATS=$(CURDIR)/tests/formats \
	  npx --no-install stryker run stryker.config.mjs 2>&1 | \
	  tee ../build-mutants/web-survivors.txt

# eslint over the page's code, its build, server, tests and benchmark (web/eslint.config.js).
web-lint: web-tools
	cd web && npx --no-install eslint .

# Key-to-screen, start and paste times of the page against a bare terminal-widget page, in Chromium
# and Firefox.
web-bench: web-tools
	$(MAKE) --no-print-directory web
	cd web && node key_bench.mjs

# The Windows program, cross-compiled with mingw-w64: build-windows/x7bomber.exe.
windows:
	cmake --preset windows $(MAINTAINER_FLAG)
	cmake --build --preset windows -j $(JOBS)

# The release files in dist/: the static Linux program, the Debian package, the Windows zip,
# the single-file web page and their SHA256SUMS (release/dist.sh says which is which).
dist:
	$(NEEDS_MAINTAINER)
	$(MAKE) --no-print-directory windows web
	JOBS=$(JOBS) X7_MAINTAINER='$(X7_MAINTAINER)' release/dist.sh

clean:
	rm -rf build build-play build-asan build-bench build-web build-fuzz build-windows build-dist \
	  build-mutants dist
