#!/bin/bash
# Builds the 64-bit Windows program on Debian 12 and packs it:
#   dist/Glyphwell-<version>-win64/, dist/Glyphwell-<version>-win64.zip and the installer
#   dist/Glyphwell-<version>-win64-setup.exe (NSIS, tools/windows/installer.nsi)
#
# Debian packages no Qt and almost no libraries for mingw-w64, so this script cross-builds
# them from Debian's own source packages (the versions pinned below) into a cache outside
# the clone, ~/.cache/glyphwell-windows (GLYPHWELL_WINDOWS_CACHE overrides it). Every
# library lands in its own folder named after its version and a hash of the recipe that
# built it (its function in this file, the toolchain file, the compiler and the libraries
# it was built against), so a folder is built once and rebuilt only when one of those
# changes. The first run takes about an hour of two free cores, most of it qtbase.
#
# Usage: tools/windows/build.sh [--test | --without-qt | --libraries [<name>...] | --folders]
#   --test       also runs the unit and widget tests under Wine (tools/windows/test.sh).
#   --without-qt builds only the Qt-free libraries and their tests (no qtbase, no zip):
#                `ctest --test-dir build-windows` then runs them under Wine.
#   --libraries  builds only the cached libraries (those named, or all).
#   --folders    prints the cache folder of each library, building nothing.
# Heavy steps run under `nice -n 19`; GLYPHWELL_WINDOWS_JOBS sets the parallelism (2).
set -euo pipefail

readonly here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly root=$(cd "$here/../.." && pwd)
readonly cache=${GLYPHWELL_WINDOWS_CACHE:-$HOME/.cache/glyphwell-windows}
readonly jobs=${GLYPHWELL_WINDOWS_JOBS:-2}
readonly toolchain=$here/mingw-w64.cmake
readonly triplet=x86_64-w64-mingw32
# The installed Linux Qt whose moc, rcc and uic serve the cross build.
readonly host_qt_cmake=/usr/lib/x86_64-linux-gnu/cmake

# Debian source packages. The newest openssl, libpng1.6 and zlib sit in the security
# archive, whose sources are not always downloadable; these are in the main archive.
readonly zlib_version=1:1.2.13.dfsg-1
readonly libpng_version=1.6.39-2+deb12u5
readonly libjpeg_version=1:2.1.5-2
readonly giflib_version=5.2.1-2.5+deb12u1
readonly libwebp_version=1.2.4-0.2+deb12u1
readonly tiff_version=4.5.0-6+deb12u5
readonly openssl_version=3.0.17-1~deb12u2
readonly curl_version=7.88.1-10+deb12u15
readonly libdeflate_version=1.14-1
readonly libisal_version=2.30.0-5
readonly protobuf_version=3.21.12-3+deb12u1
readonly opencv_version=4.6.0+dfsg-12
# qtbase must match the installed qt6-base-dev: its moc, rcc and uic are the host tools.
readonly qtbase_version=6.4.2+dfsg-10

readonly packages="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev wine wine64 nasm dpkg-dev cmake ninja-build
    ccache pkg-config perl python3 openssl zip qt6-base-dev qt6-base-dev-tools libgtest-dev
    xvfb xauth protobuf-compiler python3-onnx nsis xdotool xclip imagemagick python3-pil
    qt6-translations-l10n"

say() { printf '\n== %s\n' "$*"; }
heavy() { nice -n 19 "$@"; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    local missing="" package
    for package in $packages; do
        dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
    done
    [ -z "$missing" ] && return
    say "Installing$missing"
    as_root apt-get -o DPkg::Lock::Timeout=900 update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive as_root apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends $missing
}

# `apt-get source` needs deb-src lines; Debian 12 images ship only deb lines.
ensure_source_lines() {
    if apt-cache showsrc zlib 2>/dev/null | grep -q '^Version'; then
        return
    fi
    say "Adding deb-src lines for bookworm"
    as_root tee /etc/apt/sources.list.d/glyphwell-bookworm-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    as_root apt-get -o DPkg::Lock::Timeout=900 update -qq
}

# unpack_source <source package> <version> <folder>: the package with Debian's patches
# applied, downloaded once into the cache.
unpack_source() {
    local package=$1 version=$2 folder=$3
    local plain=${version#*:}
    local dsc="$cache/src/${package}_${plain}.dsc"
    mkdir -p "$cache/src"
    if [ ! -f "$dsc" ]; then
        ensure_source_lines
        (cd "$cache/src" && apt-get source --download-only -qq "$package=$version")
    fi
    rm -rf "$folder"
    dpkg-source --no-check -x "$dsc" "$folder" >/dev/null
}

# Each build_<name> function below installs one library into $prefix, working in $work.
# The prefixes of the libraries built before it are in $prefixes (a ;-list for CMake).

cmake_library() {
    heavy cmake -S "$1" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DGLYPHWELL_WINDOWS_PREFIXES="$prefixes" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" "${@:2}"
    heavy cmake --build "$work/build" -j"$jobs"
    cmake --install "$work/build"
}

build_zlib() {
    unpack_source zlib "$zlib_version" "$work/src"
    # Debian's tarball lacks win32/ (its resource script and makefile); the library is
    # fifteen C files.
    cd "$work/src"
    local sources="adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c
        infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c"
    # shellcheck disable=SC2086
    heavy $triplet-gcc-posix -O2 -shared -o zlib1.dll $sources -Wl,--out-implib,libz.dll.a
    install -D -m 644 zlib.h "$prefix/include/zlib.h"
    install -D -m 644 zconf.h "$prefix/include/zconf.h"
    install -D -m 644 libz.dll.a "$prefix/lib/libz.dll.a"
    install -D -m 755 zlib1.dll "$prefix/bin/zlib1.dll"
}

build_libpng() {
    unpack_source libpng1.6 "$libpng_version" "$work/src"
    cmake_library "$work/src" -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
}

build_libjpeg() {
    unpack_source libjpeg-turbo "$libjpeg_version" "$work/src"
    cmake_library "$work/src" -DENABLE_SHARED=ON -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF \
        -DCMAKE_ASM_NASM_COMPILER=nasm
}

build_giflib() {
    unpack_source giflib "$giflib_version" "$work/src"
    # giflib's Makefile knows no Windows; the library is six C files.
    cd "$work/src"
    local sources="dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c openbsd-reallocarray.c quantize.c"
    # shellcheck disable=SC2086
    heavy $triplet-gcc-posix -O2 -shared -o libgif-7.dll $sources \
        -Wl,--out-implib,libgif.dll.a
    install -D -m 644 gif_lib.h "$prefix/include/gif_lib.h"
    install -D -m 644 libgif.dll.a "$prefix/lib/libgif.dll.a"
    install -D -m 755 libgif-7.dll "$prefix/bin/libgif-7.dll"
}

build_libwebp() {
    unpack_source libwebp "$libwebp_version" "$work/src"
    # The library and its demuxer (the first frame of an animation); none of the tools.
    cmake_library "$work/src" -DBUILD_SHARED_LIBS=ON -DWEBP_BUILD_ANIM_UTILS=OFF \
        -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF \
        -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
        -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
}

build_tiff() {
    unpack_source tiff "$tiff_version" "$work/src"
    # The compressions Debian's libtiff6 reads that the other libraries here provide: zlib
    # and libdeflate (Deflate), libjpeg (JPEG), plus the built-in ones (LZW, PackBits, CCITT).
    cmake_library "$work/src" -DBUILD_SHARED_LIBS=ON -Dtiff-tools=OFF -Dtiff-tests=OFF \
        -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF -Dzlib=ON -Dlibdeflate=ON -Djpeg=ON \
        -Dold-jpeg=ON -Dwebp=OFF -Dlzma=OFF -Dzstd=OFF -Djbig=OFF -Dlerc=OFF
}

# write_pkgconfig <name> <libs>: a .pc file, as pkg_check_modules finds the library by it.
write_pkgconfig() {
    mkdir -p "$prefix/lib/pkgconfig"
    printf '%s\n' "prefix=$prefix" "Name: $1" "Description: $1 for mingw-w64" "Version: 0" \
        'Cflags: -I${prefix}/include' "Libs: -L\${prefix}/lib $2" >"$prefix/lib/pkgconfig/$1.pc"
}

build_libdeflate() {
    unpack_source libdeflate "$libdeflate_version" "$work/src"
    cd "$work/src"
    # shellcheck disable=SC2086
    heavy $triplet-gcc-posix -O2 -shared -I. -o libdeflate.dll lib/*.c lib/x86/*.c \
        -Wl,--out-implib,libdeflate.dll.a
    install -D -m 644 libdeflate.h "$prefix/include/libdeflate.h"
    install -D -m 644 libdeflate.dll.a "$prefix/lib/libdeflate.dll.a"
    install -D -m 755 libdeflate.dll "$prefix/bin/libdeflate.dll"
    write_pkgconfig libdeflate -ldeflate
}

build_libisal() {
    unpack_source libisal "$libisal_version" "$work/src"
    cd "$work/src"
    # The library's own cross build for mingw-w64: a static library, assembled by nasm.
    heavy make -j"$jobs" -f Makefile.unx arch=mingw CC=$triplet-gcc-posix AS=nasm lib
    install -D -m 644 bin/isa-l.a "$prefix/lib/libisal.a"
    mkdir -p "$prefix/include/isa-l"
    install -m 644 include/*.h "$prefix/include/isa-l/"
    write_pkgconfig libisal -lisal
}

build_openssl() {
    unpack_source openssl "$openssl_version" "$work/src"
    cd "$work/src"
    heavy ./Configure mingw64 --cross-compile-prefix=$triplet- --prefix="$prefix" \
        --libdir=lib shared no-tests no-engine no-module no-legacy
    # The -posix compilers are the ones with std::thread; OpenSSL wants plain `gcc`.
    heavy make -j"$jobs" CC=$triplet-gcc-posix
    make install_sw
}

build_curl() {
    unpack_source curl "$curl_version" "$work/src"
    cmake_library "$work/src" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
        -DCURL_USE_OPENSSL=ON -DCURL_USE_SCHANNEL=OFF -DCURL_ZLIB=ON -DUSE_LIBIDN2=OFF \
        -DUSE_NGHTTP2=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DCURL_DISABLE_LDAP=ON \
        -DENABLE_MANUAL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
}

# protobuf serves OpenCV's ONNX importer only: the runtime library, static, without zlib.
# Its compiler is the host's protoc of the same version (protobuf-compiler), which
# regenerates OpenCV's ONNX message code for this runtime.
build_protobuf() {
    unpack_source protobuf "$protobuf_version" "$work/src"
    cmake_library "$work/src" -Dprotobuf_BUILD_SHARED_LIBS=OFF -Dprotobuf_BUILD_TESTS=OFF \
        -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_BUILD_LIBPROTOC=OFF \
        -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_BUILD_EXAMPLES=OFF
}

# OpenCV's core, imgproc and dnn for the built-in recogniser, static: they are linked into
# the one engine module, which then carries only the code it calls. No image files, video,
# windows, OpenCL or downloads; Debian's tarball has no 3rdparty/ folder, so zlib and
# protobuf are the ones built above. parallel_for runs on posix threads (winpthreads, which
# OpenCV checks for on Unix only, hence HAVE_PTHREAD); the processor baseline and dispatch
# are OpenCV's defaults, as Debian's.
build_opencv() {
    unpack_source opencv "$opencv_version" "$work/src"
    cmake_library "$work/src" -DBUILD_SHARED_LIBS=OFF -DBUILD_LIST=core,imgproc,dnn \
        -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
        -DBUILD_opencv_apps=OFF -DBUILD_JAVA=OFF -DBUILD_opencv_python3=OFF \
        -DBUILD_ZLIB=OFF -DBUILD_PROTOBUF=OFF -DWITH_PROTOBUF=ON -DPROTOBUF_UPDATE_FILES=ON \
        -DProtobuf_PROTOC_EXECUTABLE=/usr/bin/protoc -DOPENCV_DOWNLOAD_TRIES_LIST= \
        -DENABLE_PRECOMPILED_HEADERS=OFF -DOPENCV_GENERATE_PKGCONFIG=OFF \
        -DINSTALL_CREATE_DISTRIB=OFF -DWITH_PTHREADS_PF=ON -DHAVE_PTHREAD=ON -DWITH_OPENMP=OFF -DWITH_TBB=OFF \
        -DWITH_IPP=OFF -DWITH_ITT=OFF -DWITH_OPENCL=OFF -DWITH_EIGEN=OFF -DWITH_LAPACK=OFF \
        -DWITH_CAROTENE=OFF -DWITH_ADE=OFF -DWITH_QUIRC=OFF -DWITH_FFMPEG=OFF \
        -DWITH_GSTREAMER=OFF -DWITH_DSHOW=OFF -DWITH_MSMF=OFF -DWITH_WIN32UI=OFF \
        -DWITH_DIRECTX=OFF -DWITH_OPENCL_D3D11_NV=OFF -DWITH_VTK=OFF -DWITH_QT=OFF \
        -DWITH_GTK=OFF -DWITH_OPENGL=OFF -DWITH_JPEG=OFF -DWITH_PNG=OFF -DWITH_TIFF=OFF \
        -DWITH_WEBP=OFF -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF -DWITH_OPENEXR=OFF \
        -DWITH_IMGCODEC_HDR=OFF -DWITH_IMGCODEC_SUNRASTER=OFF -DWITH_IMGCODEC_PXM=OFF \
        -DWITH_IMGCODEC_PFM=OFF -DWITH_1394=OFF -DWITH_VULKAN=OFF -DWITH_CUDA=OFF \
        -DWITH_HALIDE=OFF -DWITH_OPENVINO=OFF -DWITH_WEBNN=OFF -DWITH_TIMVX=OFF \
        -DWITH_GDAL=OFF -DWITH_GDCM=OFF -DWITH_GPHOTO2=OFF -DWITH_VA=OFF -DWITH_VA_INTEL=OFF \
        -DWITH_MFX=OFF -DWITH_LIBREALSENSE=OFF -DWITH_OPENVX=OFF -DWITH_OBSENSOR=OFF \
        -DWITH_UEYE=OFF -DWITH_XIMEA=OFF -DWITH_ARAVIS=OFF -DWITH_PVAPI=OFF \
        -DWITH_TENGINE=OFF -DOPENCV_DNN_OPENCL=OFF -DOPENCV_DNN_CUDA=OFF
}

build_googletest() {
    # The sources of the installed libgtest-dev: the same GoogleTest as the Linux build.
    cmake_library /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF
}

build_qtbase() {
    unpack_source qt6-base "$qtbase_version" "$work/src"
    # The windows platform plugin asks for dynamic OpenGL, which stays on with OpenGL off.
    sed -i '/^static inline bool isSoftwareGl()$/,/^}$/ s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(opengl) \&\& QT_CONFIG(dynamicgl)/' \
        "$work/src/src/plugins/platforms/windows/qwindowswindow.cpp"
    # Only Core, Gui, Widgets and Test are used. Qt's own zlib, libpng, libjpeg, freetype
    # and harfbuzz keep it independent of the libraries above. Debian's tarball lacks
    # 3rdparty/wintab, hence no tablet events.
    cmake_library "$work/src" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_qt_cmake" \
        -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF \
        -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF \
        -DFEATURE_vulkan=OFF -DFEATURE_concurrent=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF \
        -DFEATURE_fontconfig=OFF -DQT_FEATURE_sql=OFF -DINPUT_openssl=no
}

declare -A built_prefix=()

# stage <name> <version> [<libraries it is built against>...]: the prefix of <name>,
# built first if the cache does not hold this recipe yet (and if $only, when set, names it).
only=""
list_only=""
stage() {
    local name=$1 version=$2
    shift 2
    local dependencies="" dependency
    for dependency in "$@"; do
        dependencies="$dependencies;${built_prefix[$dependency]}"
    done
    local key
    key=$( {
        declare -f "build_$name" cmake_library unpack_source
        cat "$toolchain"
        $triplet-g++-posix --version | head -1
        echo "$version $dependencies"
    } | sha256sum | cut -c1-16)
    local folder="$cache/$name-${version//[:~+]/_}-$key"
    if [ -n "$list_only" ]; then
        echo "$folder"
    elif [ -n "$only" ] && [[ " $only " != *" $name "* ]]; then
        : # not asked for: only its folder counts, for the libraries built against it
    elif [ ! -f "$folder/.complete" ]; then
        local log="$cache/logs/$name.log"
        say "Building $name $version into $folder (log: $log)"
        local started=$SECONDS
        mkdir -p "$cache/logs"
        # Folders of earlier recipes of this library that never completed.
        for dependency in "$cache/$name"-*; do
            [ -d "$dependency" ] && [ ! -f "$dependency/.complete" ] && rm -rf "$dependency"
        done
        # In the background and waited for: a subshell tested by `if` would run with
        # errexit off, and a failing step would go unnoticed.
        (
            prefix=$folder
            work="$cache/work/$name"
            prefixes=${dependencies#;}
            rm -rf "$prefix" "$work"
            mkdir -p "$prefix" "$work"
            "build_$name"
            rm -rf "$work"
            touch "$prefix/.complete"
        ) >"$log" 2>&1 &
        if ! wait $!; then
            tail -n 40 "$log"
            echo "Building $name failed; the whole log is $log" >&2
            exit 1
        fi
        echo "$name built in $((SECONDS - started)) s"
    fi
    built_prefix[$name]=$folder
}

without_qt=""
build_libraries() {
    [ -z "$without_qt" ] && stage qtbase "$qtbase_version"
    stage zlib "$zlib_version"
    stage libpng "$libpng_version" zlib
    stage libjpeg "$libjpeg_version"
    stage giflib "$giflib_version"
    stage libwebp "$libwebp_version"
    stage openssl "$openssl_version"
    stage curl "$curl_version" openssl zlib
    stage libdeflate "$libdeflate_version"
    stage libisal "$libisal_version"
    stage tiff "$tiff_version" zlib libjpeg libdeflate
    stage protobuf "$protobuf_version"
    stage opencv "$opencv_version" zlib protobuf
    stage googletest "$(dpkg-query -W -f='${Version}' libgtest-dev)"
}

all_prefixes() {
    local IFS=';'
    echo "${built_prefix[*]}"
}

build_program() {
    say "Building Glyphwell for Windows in build-windows/"
    mkdir -p "$root/build-windows"
    # Where the tests under Wine find the libraries' DLLs (tools/windows/wine-run.sh).
    all_prefixes >"$root/build-windows/windows-prefixes.txt"
    heavy cmake -S "$root" -B "$root/build-windows" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGLYPHWELL_WINDOWS_PREFIXES="$(all_prefixes)" \
        -DCMAKE_BUILD_TYPE=Release -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_qt_cmake" \
        -DGLYPHWELL_BUILD_BENCHMARKS=OFF -DGLYPHWELL_WITHOUT_QT="${without_qt:-OFF}" -DGLYPHWELL_WERROR=ON \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$here/wine-run.sh;--prefixes;$root/build-windows/windows-prefixes.txt" \
        >/dev/null
    heavy cmake --build "$root/build-windows" -j"$jobs"
}

program_version() {
    sed -n 's/^project(Glyphwell VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"
}

# The DLLs a Windows executable or library imports, found among the cross-built libraries
# and the compiler's runtime, recursively.
copy_imported_dlls() {
    local target=$1 destination=$2 dll found folder
    for dll in $($triplet-objdump -p "$target" | sed -n 's/^\s*DLL Name: //p'); do
        [ -f "$destination/$dll" ] && continue
        found=""
        for folder in "${built_prefix[@]/%//bin}" \
            "$(dirname "$($triplet-g++-posix -print-libgcc-file-name)")" \
            /usr/$triplet/lib; do
            if [ -f "$folder/$dll" ]; then found="$folder/$dll"; break; fi
        done
        [ -z "$found" ] && continue # a Windows system DLL
        cp "$found" "$destination/"
        copy_imported_dlls "$destination/$dll" "$destination"
    done
}

package() {
    local version name folder qt
    version=$(program_version)
    name=Glyphwell-$version-win64
    folder=$root/dist/$name
    qt=${built_prefix[qtbase]}
    say "Packing dist/$name.zip"
    rm -rf "$folder" "$root/dist/$name.zip"
    mkdir -p "$folder/platforms" "$folder/styles"
    cp "$root/build-windows/glyphwell.exe" "$folder/"
    $triplet-strip "$folder/glyphwell.exe"
    cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
    cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/" 2>/dev/null || rmdir "$folder/styles"
    copy_imported_dlls "$folder/glyphwell.exe" "$folder"
    copy_imported_dlls "$folder/platforms/qwindows.dll" "$folder"
    # The built-in recogniser's module (OpenCV linked in) is opened at the first local
    # recognition, so it is no import; its models, rewritten by the build, and their
    # licence notice sit in models/ beside the program, where it looks first.
    cp "$root"/build-windows/*glyphwell_ppocr.dll "$folder/"
    copy_imported_dlls "$folder"/*glyphwell_ppocr.dll "$folder"
    # Qt's own Chinese texts (确定, 打开, 取消, 复制), from Debian's qt6-translations-l10n: a
    # .qm file is the same on every system. The program looks in translations/ beside itself.
    mkdir -p "$folder/translations"
    cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$folder/translations/"
    mkdir -p "$folder/models"
    cp "$root"/build-windows/models/* "$folder/models/"
    find "$folder" -name '*.dll' -exec $triplet-strip --strip-unneeded {} +
    sed "s/@VERSION@/$version/" "$here/README-windows.txt" | sed 's/$/\r/' >"$folder/README.txt"
    (cd "$root/dist" && zip -qr9 "$name.zip" "$name")
    echo "dist/$name.zip: $(du -k "$root/dist/$name.zip" | cut -f1) KiB"
}

# write_installer_lists <folder> <files> <unfiles>: NSIS lines installing each file of the
# packed folder in its place, and the lines removing exactly those files and folders again.
write_installer_lists() {
    local folder=$1 files=$2 unfiles=$3 file directory previous="" inside
    : >"$files"
    : >"$unfiles"
    while IFS= read -r file; do
        directory=$(dirname "$file")
        if [ "$directory" != "$previous" ]; then
            inside='$INSTDIR'
            [ "$directory" != . ] && inside="$inside\\${directory//\//\\}"
            printf 'SetOutPath "%s"\n' "$inside" >>"$files"
            previous=$directory
        fi
        printf 'File "%s"\n' "$folder/$file" >>"$files"
        printf 'Delete "%s"\n' "\$INSTDIR\\${file//\//\\}" >>"$unfiles"
    done < <(cd "$folder" && find . -type f -printf '%P\n' | LC_ALL=C sort)
    echo 'SetOutPath "$INSTDIR"' >>"$files"
    # Deepest first, and only when empty.
    while IFS= read -r directory; do
        printf 'RMDir "%s"\n' "\$INSTDIR\\${directory//\//\\}" >>"$unfiles"
    done < <(cd "$folder" && find . -mindepth 1 -type d -printf '%P\n' | LC_ALL=C sort -r)
}

# The installer (tools/windows/installer.nsi) of the packed folder, beside its zip.
make_installer() {
    local version name lists
    version=$(program_version)
    name=Glyphwell-$version-win64
    say "Making dist/$name-setup.exe"
    lists=$(mktemp -d)
    write_installer_lists "$root/dist/$name" "$lists/files.nsh" "$lists/unfiles.nsh"
    heavy makensis -V2 -NOCD -DVERSION="$version" -DDIST="$root/dist/$name" \
        -DFILES="$lists/files.nsh" -DUNFILES="$lists/unfiles.nsh" \
        -DICON="$root/app/resources/glyphwell.ico" -DOUTFILE="$root/dist/$name-setup.exe" \
        "$here/installer.nsi"
    rm -rf "$lists"
    echo "dist/$name-setup.exe: $(du -k "$root/dist/$name-setup.exe" | cut -f1) KiB"
}

# Stops with status 2 on anything but the options of the usage line, before any work.
check_arguments() {
    case "${1:-}" in
        "" | --libraries) return ;;
        --test | --without-qt | --folders)
            [ $# -eq 1 ] && return
            echo "build.sh: $1 takes no further argument" >&2
            ;;
        *) echo "build.sh: unknown option: $1" >&2 ;;
    esac
    echo "Usage: tools/windows/build.sh [--test | --without-qt | --libraries [<name>...] | --folders]" >&2
    exit 2
}

main() {
    check_arguments "$@"
    local started=$SECONDS
    # The libraries and Qt go through ccache too: a recipe whose hash changed without its
    # commands changing then rebuilds from the cache in minutes.
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
    install_packages
    mkdir -p "$cache"
    if [ "${1:-}" = "--folders" ]; then
        list_only=1
        build_libraries
        return
    fi
    if [ "${1:-}" = "--libraries" ]; then
        # Only the named libraries (all when none is named): handy to build qtbase apart.
        only="${*:2}"
        build_libraries
        return
    fi
    if [ "${1:-}" = "--without-qt" ]; then
        without_qt=ON
        build_libraries
        build_program
        echo "Windows build without Qt took $((SECONDS - started)) s"
        return
    fi
    build_libraries
    build_program
    package
    make_installer
    echo "Windows build took $((SECONDS - started)) s"
    if [ "${1:-}" = "--test" ]; then
        "$here/test.sh"
    fi
}

main "$@"; exit
