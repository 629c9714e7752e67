#!/bin/sh
# Builds the Debian package dist/glyphwell_<version>_<arch>.deb: installs what building needs,
# builds the program in build-deb/ for the prefix /usr (Debian's optimisation and hardening
# flags, no tests, no fall-back to the build tree), installs it into a staging folder, computes the
# dependencies with dpkg-shlibdeps and writes the control file with dpkg-gencontrol from
# packaging/debian/, then packs it with dpkg-deb. Prints the package's path.
# Usage: tools/build-deb.sh            (GLYPHWELL_JOBS=N limits the build's parallel jobs)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GLYPHWELL_DEB_BUILD_DIR:-$root/build-deb}
jobs=${GLYPHWELL_JOBS:-$(nproc)}

# Everything but the package's path goes to standard error, so that a caller can take the
# path from standard output and still see why a build failed.
exec 3>&1 1>&2
"$root/tools/install-deps.sh" "$root/tools/deps-run.txt" "$root/tools/deps-deb.txt"
"$root/tools/fetch-models.sh"

# Debian's compiler and linker flags (-O2, stack protector, fortified functions, RELRO, now),
# with the source folder's path left out of the binaries, as the only flags: build type
# None, as Debian's own CMake packages are built (GCC 12's -O3 of the Release type also
# warns falsely about std::string's copies).
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags="$(dpkg-buildflags --get CPPFLAGS) -DNDEBUG"
cflags="$(dpkg-buildflags --get CFLAGS) $cppflags"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
ldflags=$(dpkg-buildflags --get LDFLAGS)

. "$root/tools/cmake-generator.sh"
generator=$(cmake_generator "$build")
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" $generator -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DGLYPHWELL_BUILD_TESTS=OFF -DGLYPHWELL_BUILD_BENCHMARKS=OFF -DGLYPHWELL_WERROR=ON \
    -DGLYPHWELL_LOOK_IN_BUILD_TREE=OFF \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$jobs"

# The package's tree: what `cmake --install` puts under /usr, stripped, plus Debian's
# documents (copyright, changelog) and the manual page compressed as Debian keeps them.
work=$build/deb
stage=$work/debian/glyphwell
rm -rf "$work"
mkdir -p "$work/debian" "$stage"
DESTDIR=$stage cmake --install "$build" >/dev/null
# Stripped as Debian's packaging tools strip: no symbols, no compiler notes.
strip --remove-section=.comment --remove-section=.note "$stage/usr/bin/glyphwell"
find "$stage/usr/lib" -name '*.so' -exec strip --remove-section=.comment --remove-section=.note \
    --strip-unneeded {} +
doc=$stage/usr/share/doc/glyphwell
mkdir -p "$doc"
cp "$root/packaging/debian/copyright" "$doc/copyright"
gzip -9n -c "$build/packaging/debian/changelog" >"$doc/changelog.gz"
gzip -9n "$stage/usr/share/man/man1/glyphwell.1"
# Files 0644, folders and the program 0755, whatever the umask and the checkout left.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/bin/glyphwell"

# dpkg-shlibdeps and dpkg-gencontrol read debian/control and debian/changelog of the
# current folder.
cp "$root/packaging/debian/control" "$work/debian/control"
cp "$build/packaging/debian/changelog" "$work/debian/changelog"
cd "$work"
mkdir -p "$stage/DEBIAN"
module=$(cd "$work" && find debian/glyphwell/usr/lib -name 'libglyphwell_ppocr.so')
dpkg-shlibdeps -Tdebian/substvars debian/glyphwell/usr/bin/glyphwell "$module"
dpkg-gencontrol -pglyphwell -P"$stage" -Tdebian/substvars
(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
architecture=$(dpkg-architecture -q DEB_HOST_ARCH)
mkdir -p "$root/dist"
package=$root/dist/glyphwell_${version}_${architecture}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$package" >/dev/null
echo "$package" >&3
