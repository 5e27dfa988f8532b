#!/usr/bin/env bash
# The web edition in continuous integration: installs what it needs (Debian's WebAssembly
# toolchain, binaryen, Chromium and Firefox ESR, the npm packages of package-lock.json),
# builds the page in its two forms and plays them in headless Chromium and Firefox.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32
          libclang-rt-14-dev-wasm32 binaryen chromium firefox-esr)
# Node.js may come from elsewhere than Debian; only a missing node and npm need the packages.
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
.ci/packages "${packages[@]}"

(cd web && npm ci --no-audit --no-fund </dev/null)
make web
X7_ARTIFACTS="$PWD/build-web/test-artifacts" make web-test
echo "web: screenshots in build-web/test-artifacts/"
# The benchmark's figure, the game's key-to-screen time against the bare widget's, for the
# log. A figure is not a test: a loaded machine can stretch either page, so a ratio above
# the benchmark's limit is reported here and does not fail the run.
(cd web && node key_bench.mjs --keys 60) ||
  echo "web: key-to-screen above the benchmark's limit on this run (see the table above)"

