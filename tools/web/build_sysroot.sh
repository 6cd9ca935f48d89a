#!/bin/bash
# Builds the web build's libraries with emscripten from Debian's source packages into a sysroot
# cached outside the clone, and prints the sysroot's path (alone on stdout; the log on stderr).
#
#   tools/web/build_sysroot.sh            # build if missing, print the path
#   tools/web/build_sysroot.sh --path     # print the path the current recipe keys to, build nothing
#
# The sysroot is keyed by this file, the recorded SDL2 checks (sdl2_checks.cmake), emcc's version
# and the source packages' .dsc checksums: it is rebuilt only when one of them changes. Every library
# is built the same way (static, no threads, JS-based C++ exceptions), since mixing them in one
# link does not work.
#
# Environment: SV_WEB_CACHE (default ~/.cache/skyvolley) holds the sysroots, the sources and
# the scratch builds; SV_WEB_JOBS the build's parallelism (default: all cores).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${SV_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skyvolley}
jobs=${SV_WEB_JOBS:-$(nproc)}
# emcc runs its JS tools with the machine's Node, which does not search Debian's module folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Debian source package of each library (its recipe: build_<name> below).
packages=(zlib libpng1.6 freetype libsdl2 libsdl2-ttf libsdl2-mixer box2d nlohmann-json3)

# As root apt downloads as its sandbox user, which cannot write to the cache: say so up front.
apt_opts=()
[ "$(id -u)" = 0 ] && apt_opts=(-o APT::Sandbox::User=root)

die() { echo "build_sysroot: $*" >&2; exit 1; }

wait_for_apt() {
    while pgrep -x apt-get >/dev/null || pgrep -x dpkg >/dev/null; do
        echo "build_sysroot: waiting for another apt-get/dpkg to finish" >&2
        sleep 5
    done
}

# The source lists: a deb-src twin of the machine's own Debian sources (the security archive
# left out: its sources are not always reachable where its binaries are).
src_list=/etc/apt/sources.list.d/skyvolley-deb-src.sources
ensure_deb_src() {
    if apt-get source --print-uris -qq zlib >/dev/null 2>&1; then
        return
    fi
    [ "$(id -u)" = 0 ] || die "no deb-src lines in the apt sources; as root, run this script once " \
        "(it adds $src_list), or add a deb-src line for bookworm yourself"
    wait_for_apt
    if [ ! -f "$src_list" ]; then
        local deb822 legacy
        deb822=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk 'BEGIN { RS = ""; ORS = "\n\n" }
            /(^|\n)Types:[ ]*deb([ \n]|$)/ && /URIs:[^\n]*debian/ && !/-security/ {
                sub(/Types:[ ]*deb/, "Types: deb-src"); print }')
        legacy=$(grep -hsE '^deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
            grep -v -- -security | grep debian | sed 's/^deb /deb-src /')
        if [ -n "$deb822" ]; then
            printf '%s\n' "$deb822" >"$src_list"
        elif [ -n "$legacy" ]; then
            src_list=${src_list%.sources}.list
            printf '%s\n' "$legacy" >"$src_list"
        else
            die "found no Debian archive in the apt sources to add a deb-src line for"
        fi
        echo "build_sysroot: added $src_list" >&2
    fi
    apt-get update -qq >&2 || die "apt-get update failed"
    apt-get source --print-uris -qq zlib >/dev/null 2>&1 || die "apt-get source still finds no sources"
}

# One line per package: its .dsc name and checksum, what the sysroot is keyed by. One apt-get
# call for them all (each call reads the package lists again: most of a second apiece).
dsc_lines() {
    local p uris line
    uris=$(apt-get source --print-uris -qq "${packages[@]}") || die "apt-get source failed"
    for p in "${packages[@]}"; do
        # 'URI' NAME SIZE SHA256:...
        line=$(echo "$uris" | awk -v p="$p" 'index($2, p "_") == 1 && $2 ~ /\.dsc$/ { print; exit }')
        [ -n "$line" ] || die "apt-get source finds no source package $p"
        echo "$line" | awk '{ print $2, $4 }'
    done
}

command -v emcc >/dev/null || die "emcc not found: install Debian's emscripten package"
dscs=$(dsc_lines 2>/dev/null) || { ensure_deb_src; dscs=$(dsc_lines); }
emcc_version=$(emcc --version | sed -n 1p)
key=$( { cat "$here/build_sysroot.sh" "$here/sdl2_checks.cmake"; echo "$emcc_version";
         echo "$dscs"; } | sha256sum | cut -c1-16)
sysroot=$cache/sysroot-$key

if [ "${1:-}" = "--path" ]; then
    echo "$sysroot"
    exit 0
fi
if [ -f "$sysroot/.complete" ]; then
    echo "$sysroot"
    exit 0
fi

# One build of a sysroot at a time (two clones, or make web beside make test).
mkdir -p "$cache/src"
exec 9>"$cache/.lock-$key"
flock 9
if [ -f "$sysroot/.complete" ]; then
    echo "$sysroot"
    exit 0
fi

start=$(date +%s)
scratch=$cache/build-$key
stage=$sysroot.partial
rm -rf "$scratch" "$stage"
mkdir -p "$scratch" "$stage"

# Fetches and unpacks a source package (Debian's patches applied) once per version.
unpack() {
    local p=$1 dsc dir
    dsc=$(echo "$dscs" | awk -v n="$2" 'NR == n { print $1 }')
    dir=$cache/src/${dsc%.dsc}
    if [ ! -f "$dir/.unpacked" ]; then
        rm -rf "$dir"
        (cd "$cache/src" && wait_for_apt && apt-get "${apt_opts[@]}" source --download-only -qq "$p" \
            >/dev/null) ||
            die "could not download the source package $p"
        dpkg-source --no-check -x "$cache/src/$dsc" "$dir" >/dev/null ||
            die "could not unpack $dsc"
        touch "$dir/.unpacked"
    fi
    echo "$dir"
}

# The flags every library is built with; the game's web build uses the same (sysroot.cmake).
flags="-O2 -fexceptions"
cmake_build() {
    local name=$1 src=$2 t0
    shift 2
    t0=$(date +%s)
    emcmake cmake -S "$src" -B "$scratch/$name" -G Ninja -Wno-dev \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_INSTALL_PREFIX="$stage" \
        -DCMAKE_FIND_ROOT_PATH="$stage" -DCMAKE_PREFIX_PATH=/ \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
        "$@" >"$scratch/$name.configure.log" 2>&1 ||
        { tail -30 "$scratch/$name.configure.log" >&2; die "configuring $name failed"; }
    cmake --build "$scratch/$name" -j "$jobs" >"$scratch/$name.build.log" 2>&1 ||
        { tail -30 "$scratch/$name.build.log" >&2; die "building $name failed"; }
    cmake --install "$scratch/$name" >"$scratch/$name.install.log" 2>&1 ||
        { tail -30 "$scratch/$name.install.log" >&2; die "installing $name failed"; }
    echo "build_sysroot: built $name in $(($(date +%s) - t0)) s" >&2
}

# Each library's recipe; src_<package> is its unpacked source.
build_zlib() {
    # Its own small configure (Debian's source lacks a file its CMake build names).
    local t0
    t0=$(date +%s)
    cp -r "$src_zlib" "$scratch/zlib"
    (cd "$scratch/zlib" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$stage" &&
        emmake make -j "$jobs" libz.a && emmake make install) >"$scratch/zlib.log" 2>&1 ||
        { tail -30 "$scratch/zlib.log" >&2; die "building zlib failed"; }
    echo "build_sysroot: built zlib in $(($(date +%s) - t0)) s" >&2
}
build_libpng() {
    cmake_build libpng "$src_libpng1_6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF
}
build_freetype() {
    # Only the modules a TrueType font takes (the game's fonts are DejaVu's TTFs), ahead of
    # FreeType's own list on its include path: that list links nine more font drivers and
    # renderers into the page (some 150 KB of WebAssembly).
    mkdir -p "$scratch/freetype/include/freetype/config"
    printf 'FT_USE_MODULE( %s )\n' "FT_Module_Class, autofit_module_class" \
        "FT_Driver_ClassRec, tt_driver_class" "FT_Module_Class, psnames_module_class" \
        "FT_Module_Class, sfnt_module_class" "FT_Renderer_Class, ft_smooth_renderer_class" \
        "FT_Renderer_Class, ft_raster1_renderer_class" \
        >"$scratch/freetype/include/freetype/config/ftmodule.h"
    # The sysroot's zlib: without it FreeType builds its own copy, whose symbols clash with it.
    cmake_build freetype "$src_freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
# SDL2's configure checks (some 160, an emcc run each: over 5 minutes) give the same answers for
# the same SDL2 source and emcc: sdl2_checks.cmake holds them, recorded from such a configure,
# and is used only when both match what it was recorded with (its first two lines). Every
# SDL2 configure writes its answers to $sysroot/sdl2_checks.cmake, to put in its place when
# either changes.
sdl2_checks_header() {
    echo "# sdl2: $(echo "$dscs" | sed -n "${1}p")"
    echo "# emcc: $emcc_version"
}
build_sdl2() {
    # SDL's own CMake build: its autoconf configure spends minutes more on checks under emcc.
    local recorded=() header
    header=$(sdl2_checks_header "$sdl2_index")
    if [ "$(head -2 "$here/sdl2_checks.cmake")" = "$header" ]; then
        recorded=(-C "$here/sdl2_checks.cmake")
    else
        echo "build_sysroot: sdl2_checks.cmake is for another SDL2 or emcc: running the checks" >&2
    fi
    cmake_build sdl2 "$src_libsdl2" "${recorded[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
        -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
    { echo "$header"
      echo "# SDL2's configure check results, as tools/web/build_sysroot.sh recorded them."
      grep -E '^(HAVE_[A-Za-z0-9_]*|STDC_HEADERS|LIBC_IS_GLIBC):INTERNAL=' \
          "$scratch/sdl2/CMakeCache.txt" | LC_ALL=C sort |
          sed -E 's/^([^:]*):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
    } >"$stage/sdl2_checks.cmake"
}
build_sdl2_ttf() {
    cmake_build sdl2_ttf "$src_libsdl2_ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
        -DSDL2TTF_SAMPLES=OFF
}
build_sdl2_mixer() {
    # WAV and Ogg Vorbis (its built-in decoder) only.
    cmake_build sdl2_mixer "$src_libsdl2_mixer" -DSDL2MIXER_VENDORED=OFF \
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
}
build_box2d() {
    cmake_build box2d "$src_box2d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
        -DBOX2D_BUILD_DOCS=OFF
}
build_nlohmann_json() {
    cmake_build nlohmann_json "$src_nlohmann_json3" -DJSON_BuildTests=OFF -DJSON_Install=ON
}

n=0
for p in "${packages[@]}"; do
    n=$((n + 1))
    dir=$(unpack "$p" "$n") || exit 1
    declare "src_${p//[-.]/_}=$dir"
    if [ "$p" = libsdl2 ]; then sdl2_index=$n; fi
done

# Most of the time goes to CMake's configure checks, one emcc run at a time, so the libraries
# that do not need each other are built side by side: SDL2 (the longest) beside zlib, libpng
# and FreeType and beside Box2D and nlohmann-json; then SDL2_ttf and SDL2_mixer.
(build_zlib && build_libpng && build_freetype) & chain_png=$!
(build_box2d && build_nlohmann_json) & chain_box2d=$!
failed=0
build_sdl2 || failed=1
if [ $failed = 0 ]; then
    build_sdl2_mixer & chain_mixer=$!
    wait $chain_png || failed=1
    [ $failed = 0 ] && { build_sdl2_ttf || failed=1; }
    wait $chain_mixer || failed=1
fi
wait || true
[ $failed = 0 ] || die "the sysroot was not built (the log above names the library)"

echo "$dscs" >"$stage/.sources"
touch "$stage/.complete"
rm -rf "$sysroot"
mv "$stage" "$sysroot"
rm -rf "$scratch"
# What an interrupted build of another recipe left, unless that build is still going.
for left in "$cache"/build-* "$cache"/sysroot-*.partial; do
    [ -e "$left" ] || continue
    other=${left##*/}
    other=${other#build-}
    other=${other#sysroot-}
    other=${other%.partial}
    [ "$other" = "$key" ] && continue
    (flock -n 8 && rm -rf "$left") 8>"$cache/.lock-$other" || true
done
echo "build_sysroot: built $sysroot in $(($(date +%s) - start)) s" >&2
echo "$sysroot"
