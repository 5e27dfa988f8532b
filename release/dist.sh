#!/usr/bin/env bash
# The release files, in dist/:
#   x7bomber-VERSION-linux-x86_64.tar.gz    the program linked fully static (any Linux on
#                                           x86-64), its manual, the README and the copyright
#   x7bomber_VERSION_amd64.deb              the Debian package (Debian 12 or later, and the
#                                           systems built on it)
#   x7bomber-VERSION-windows-x86_64.zip     x7bomber.exe and the README as text
#   x7bomber-VERSION-web.html               the single-file web edition
#   SHA256SUMS                              the checksum of each
# The Windows program and the page are built by `make windows` and `make web` (the Makefile's
# dist target runs both first); this script builds the two Linux ones. The same sources give
# the same files: everything is dated at the last commit (SOURCE_DATE_EPOCH, which CPack
# honours too), and the Windows program is linked without a time stamp.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
version=$(sed -n 's/^project(x7bomber VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "dist: no version in CMakeLists.txt" >&2; exit 1; }
exe=build-windows/x7bomber.exe
page=build-web/x7bomber.html
for file in "$exe" "$page"; do
    [[ -f $file ]] || { echo "dist: $file is missing (make windows, make web)" >&2; exit 1; }
done
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH=$epoch

# The fully static program for the tarball; the package's keeps the system's C library.
cmake -S . -B build-dist/static -DCMAKE_BUILD_TYPE=Release -DX7_TESTS=OFF \
      -DCMAKE_EXE_LINKER_FLAGS=-static > /dev/null
cmake --build build-dist/static -j "$jobs" --target x7bomber > /dev/null
cmake -S . -B build-dist/package -DCMAKE_BUILD_TYPE=Release -DX7_TESTS=OFF > /dev/null
cmake --build build-dist/package -j "$jobs" > /dev/null
if readelf -l build-dist/static/x7bomber | grep -q INTERP; then
    echo "dist: build-dist/static/x7bomber is not static" >&2
    exit 1
fi

rm -rf dist build-dist/stage
mkdir -p dist build-dist/stage
(cd build-dist/package && cpack -G DEB -B "$PWD/cpack" > /dev/null)
cp "build-dist/package/cpack/x7bomber_${version}_amd64.deb" dist/

linux=x7bomber-$version-linux-x86_64
mkdir "build-dist/stage/$linux"
strip -o "build-dist/stage/$linux/x7bomber" build-dist/static/x7bomber
cp build-dist/static/doc/x7bomber.6 README.md LICENSE "build-dist/stage/$linux/"
tar -C build-dist/stage --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" \
    -cf - "$linux" | gzip -9n > "dist/$linux.tar.gz"

windows=x7bomber-$version-windows-x86_64
mkdir "build-dist/stage/$windows"
x86_64-w64-mingw32-strip -o "build-dist/stage/$windows/x7bomber.exe" "$exe"
sed 's/$/\r/' README.md > "build-dist/stage/$windows/README.txt"
touch -d "@$epoch" "build-dist/stage/$windows" "build-dist/stage/$windows"/*
(cd build-dist/stage &&
    TZ=UTC zip -X -q "../../dist/$windows.zip" "$windows/x7bomber.exe" "$windows/README.txt")

cp "$page" "dist/x7bomber-$version-web.html"
(cd dist && sha256sum -- *.tar.gz *.deb *.zip *.html > SHA256SUMS)
echo "dist: $(cd dist && echo *)"
