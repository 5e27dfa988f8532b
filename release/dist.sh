#!/usr/bin/env bash
# The release files, in dist/:
#   x7bomber-VERSION-linux-x86_64.tar.gz    the program linked fully static (any Linux on
#                                           x86-64), its manual, a README for its users,
#                                           LICENSE, THIRD-PARTY-NOTICES and relink/, the
#                                           object files to link it again with another
#                                           C library
#   x7bomber_VERSION_amd64.deb              the Debian package (Debian 12 or later, and the
#                                           systems built on it)
#   x7bomber-VERSION-windows-x86_64.zip     x7bomber.exe, and as text with CR LF line ends
#                                           a README for its users, the manual, LICENSE and
#                                           THIRD-PARTY-NOTICES
#   x7bomber-VERSION-web.html               the single-file web edition
#   SHA256SUMS                              the checksum of each
# The Windows program and the page are built by `make windows` and `make web` (the Makefile's
# dist target runs both first); this script builds the two Linux ones. The same sources give
# the same files: everything is dated at the last commit (SOURCE_DATE_EPOCH, which CPack
# honours too), and the Windows program is linked without a time stamp. The notices name the
# versions of Debian's packages that the programs were linked from and quote their copyright
# files, so it needs Debian (dpkg-query) and groff for the Windows manual. X7_MAINTAINER
# names the maintainer (NAME <EMAIL>), whom every file gives for bug reports and the sources;
# the Windows program and the page must have been built with the same one.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C  # one order of files and one groff, whoever runs it
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
maintainer=${X7_MAINTAINER:-}
if [[ ! $maintainer =~ ^[^\<\>]+\ \<[^\<\>\ ]+@[^\<\>\ ]+\>$ ]]; then
    echo "dist: set X7_MAINTAINER to the maintainer's NAME <EMAIL>, not '$maintainer'" >&2
    exit 2
fi
version=$(sed -n 's/^project(x7bomber VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "dist: no version in CMakeLists.txt" >&2; exit 1; }
exe=build-windows/x7bomber.exe
page=build-web/x7bomber.html
for file in "$exe" "$page"; do
    [[ -f $file ]] || { echo "dist: $file is missing (make windows, make web)" >&2; exit 1; }
    cache=${file%%/*}/CMakeCache.txt
    if [[ $(sed -n 's/^X7_MAINTAINER:STRING=//p' "$cache") != "$maintainer" ]]; then
        echo "dist: $file names another maintainer (make windows web X7_MAINTAINER='$maintainer')" >&2
        exit 1
    fi
done
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH=$epoch

# The fully static program for the tarball; the package's keeps the system's C library.
static=build-dist/static
cmake -S . -B "$static" -DCMAKE_BUILD_TYPE=Release -DX7_TESTS=OFF \
      -DCMAKE_EXE_LINKER_FLAGS=-static -DX7_MAINTAINER="$maintainer" > /dev/null
cmake --build "$static" -j "$jobs" --target x7bomber > /dev/null
cmake -S . -B build-dist/package -DCMAKE_BUILD_TYPE=Release -DX7_TESTS=OFF \
      -DX7_MAINTAINER="$maintainer" > /dev/null
cmake --build build-dist/package -j "$jobs" > /dev/null
if readelf -l "$static/x7bomber" | grep -q INTERP; then
    echo "dist: $static/x7bomber is not static" >&2
    exit 1
fi

# The Debian package that holds a library the programs were linked from, and its version.
package_of() { dpkg-query -S "$(realpath "$1")" | sed -n '1s/[:,].*//p'; }
version_of() { dpkg-query -W -f='${Version}' "$1"; }
glibc_package=$(package_of "$(g++ -print-file-name=libc.a)")
gcc_package=$(package_of "$(g++ -print-file-name=libstdc++.a)")
mingw_package=$(package_of "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread.a)")
mingw_gcc_package=$(package_of "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++.a)")
glibc="$glibc_package $(version_of "$glibc_package")"
gcc="$gcc_package $(version_of "$gcc_package")"
mingw="$mingw_package $(version_of "$mingw_package")"
mingw_gcc="$mingw_gcc_package $(version_of "$mingw_gcc_package")"
# The Debian source packages that binary packages were built from (theirs, and those their
# Built-Using names), each once, with its address in Debian's archive of every version.
sources_of() {
    local package
    for package; do
        dpkg-query -W -f='${source:Package} ${source:Version}\n${Built-Using}\n' "$package"
    done | tr ',' '\n' | sed -n -e 's/^ *\([^ ]*\) (= \([^)]*\))$/\1 \2/p' \
                                -e '/^[^ (]\{1,\} [^ (]\{1,\}$/p' | awk '!seen[$0]++' |
        while read -r name source_version; do
            printf '    %s %s\n        https://snapshot.debian.org/package/%s/%s/\n' \
                "$name" "$source_version" "$name" "${source_version//+/%2B}"
        done
}
linux_sources=$(sources_of "$glibc_package" "$gcc_package")
windows_sources=$(sources_of "$mingw_package" "$mingw_gcc_package")

# release/README.in or release/THIRD-PARTY-NOTICES.in for one system (linux, windows), its
# GCC package and its sources filled in: the lines marked for that system and the lines for
# both.
for_system() {
    SOURCES=${4:-} awk -v target="$1" -v version="$version" -v maintainer="$maintainer" \
        -v glibc="$glibc" -v gcc="$3" -v mingw="$mingw" '
        /^#/ { next }
        /^(linux|windows)\|/ {
            mark = substr($0, 1, index($0, "|") - 1)
            if (mark != target) next
            $0 = substr($0, index($0, "|") + 1)
        }
        {
            gsub(/@VERSION@/, version); gsub(/@MAINTAINER@/, maintainer)
            gsub(/@GLIBC@/, glibc); gsub(/@GCC@/, gcc); gsub(/@MINGW@/, mingw)
            gsub(/@SOURCES@/, ENVIRON["SOURCES"])
            print
        }' "$2"
}
# A licence text after its heading.
quote() {
    printf '\n\n%s\n%s\n\n' "$1" "$(printf '%*s' ${#1} '' | tr ' ' '=')"
    cat
}
runtime_exception() {
    sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/^requirements of the license of GCC\.$/p' "$1"
}
notices() {  # system, GCC version, sources, then heading and file of each licence text
    local system=$1 gcc_version=$2 sources=$3
    shift 3
    for_system "$system" release/THIRD-PARTY-NOTICES.in "$gcc_version" "$sources"
    while (($#)); do
        [[ -s $2 ]] || { echo "dist: $2 is missing or empty" >&2; exit 1; }
        quote "$1" < "$2"
        shift 2
    done
}
runtime_exception "/usr/share/doc/$gcc_package/copyright" > build-dist/gcc-exception
[[ -s build-dist/gcc-exception ]] || { echo "dist: no GCC Runtime Library Exception" >&2; exit 1; }

rm -rf dist build-dist/stage
mkdir -p dist build-dist/stage
(cd build-dist/package && cpack -G DEB -B "$PWD/cpack" > /dev/null)
cp "build-dist/package/cpack/x7bomber_${version}_amd64.deb" dist/

linux=x7bomber-$version-linux-x86_64
stage=build-dist/stage/$linux
mkdir -p "$stage/relink"
strip -o "$stage/x7bomber" "$static/x7bomber"
cp "$static/doc/x7bomber.6" LICENSE "$stage/"
for_system linux release/README.in "$gcc" > "$stage/README"
notices linux "$gcc" "$linux_sources" \
    "The GNU C Library: its copyright notices" "/usr/share/doc/$glibc_package/copyright" \
    "GNU Lesser General Public License, version 2.1" /usr/share/common-licenses/LGPL-2.1 \
    "GNU General Public License, version 3" /usr/share/common-licenses/GPL-3 \
    "GCC Runtime Library Exception, version 3.1" build-dist/gcc-exception \
    > "$stage/THIRD-PARTY-NOTICES"
# The program's own object files and libraries, in the order of CMake's link line.
objects=() libraries=()
read -r -a link_line < "$static/CMakeFiles/x7bomber.dir/link.txt"
for word in "${link_line[@]}"; do
    case $word in
        CMakeFiles/x7bomber.dir/*.o)
            objects+=("$(basename "${word%.cpp.o}").o")
            cp "$static/$word" "$stage/relink/${objects[-1]}" ;;
        *.a)
            libraries+=("$word")
            cp "$static/$word" "$stage/relink/" ;;
    esac
done
sed -e "s|@OBJECTS@|${objects[*]}|" -e "s|@LIBRARIES@|${libraries[*]}|" release/link.sh.in \
    > "$stage/relink/link.sh"
chmod +x "$stage/relink/link.sh"
chmod -R u+rw,go-w,a+rX "$stage"
tar -C build-dist/stage --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" \
    -cf - "$linux" | gzip -9n > "dist/$linux.tar.gz"

windows=x7bomber-$version-windows-x86_64
stage=build-dist/stage/$windows
mkdir "$stage"
crlf() { sed 's/$/\r/'; }
x86_64-w64-mingw32-strip -o "$stage/x7bomber.exe" "$exe"
for_system windows release/README.in "$mingw_gcc" | crlf > "$stage/README.txt"
groff -man -rHY=0 -Tutf8 -P-cbou "$static/doc/x7bomber.6" | crlf > "$stage/MANUAL.txt"
crlf < LICENSE > "$stage/LICENSE.txt"
notices windows "$mingw_gcc" "$windows_sources" \
    "mingw-w64: its copyright notices" "/usr/share/doc/$mingw_package/copyright" \
    "GNU General Public License, version 3" /usr/share/common-licenses/GPL-3 \
    "GCC Runtime Library Exception, version 3.1" build-dist/gcc-exception \
    | crlf > "$stage/THIRD-PARTY-NOTICES.txt"
chmod -R u+rw,go-w,a+rX "$stage"
touch -d "@$epoch" "$stage" "$stage"/*
(cd build-dist/stage && TZ=UTC zip -X -q "../../dist/$windows.zip" "$windows"/*)

cp "$page" "dist/x7bomber-$version-web.html"
(cd dist && sha256sum -- *.tar.gz *.deb *.zip *.html > SHA256SUMS)
echo "dist: $(cd dist && echo *)"
