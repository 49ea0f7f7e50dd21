#!/usr/bin/env bash
# Builds the libraries of the browser build with emscripten from Debian's own source packages, once,
# into a cache folder outside the repository (SHAQI_WEB_CACHE, default ~/.cache/shaqi-web). A library
# is rebuilt only when its source version or its build settings change. Prints the install prefix.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
CACHE="${SHAQI_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/shaqi-web}"
PREFIX="$CACHE/prefix"
JOBS="${SHAQI_WEB_JOBS:-$(nproc)}"
mkdir -p "$CACHE"/{apt/lists/partial,apt/archives/partial,src,build,stamps} "$PREFIX"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emscripten's tools need acorn from there
export EMCC_SKIP_SANITY_CHECK=1
EMCC_VERSION="$(emcc --version 2>/dev/null | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')"

# A private APT configuration that only knows Debian's source index; the system's lists stay as they are.
cat >"$CACHE/apt/sources.list" <<SRC
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
SRC
APT=(-o "Dir::Etc::SourceList=$CACHE/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$CACHE/apt/lists" -o "Dir::Cache=$CACHE/apt" -o APT::Sandbox::User=root)

# package  cmake-options...   (each library's cmake settings are part of its stamp)
COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$PREFIX"
  -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)
declare -A OPTS
OPTS[libsdl2]="-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF
  -DSDL_POWER=OFF -DSDL_HIDAPI=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF
  -DSDL_OFFSCREEN=OFF -DSDL_VIRTUAL_JOYSTICK=OFF -DSDL_THREADS=OFF"
OPTS[freetype]="-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON
  -DFT_DISABLE_BROTLI=ON"
OPTS[libsdl2-image]="-DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF
  -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_PNG=ON"
OPTS[libsdl2-ttf]="-DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF"
OPTS[libsdl2-mixer]="-DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON"
OPTS[box2d]="-DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF"
OPTS[fmtlib]="-DFMT_TEST=OFF -DFMT_DOC=OFF"
OPTS[spdlog]="-DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF"
OPTS[nlohmann-json3]="-DJSON_BuildTests=OFF"
OPTS[cli11]="-DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF"
# In dependency order.
PACKAGES=(libsdl2 freetype libsdl2-image libsdl2-ttf libsdl2-mixer box2d fmtlib spdlog nlohmann-json3 cli11)

indexed=0
fetch() {  # fetch PACKAGE: unpacks its newest available source into $CACHE/src, prints the folder
  local pkg="$1" v dir
  if [ "$indexed" -eq 0 ]; then
    apt-get "${APT[@]}" update -qq >&2
    indexed=1
  fi
  # The index may name a security release the mirror does not hold yet: fall back to older ones.
  for v in $(apt-cache "${APT[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' | sort -ruV); do
    dir="$CACHE/src/$pkg-$v"
    if [ -f "$dir/.unpacked" ]; then echo "$dir"; return 0; fi
    rm -rf "$dir.tmp" && mkdir -p "$dir.tmp"
    if (cd "$dir.tmp" && apt-get "${APT[@]}" source -qq "$pkg=$v" >/dev/null 2>&1); then
      local top
      top="$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)"
      rm -rf "$dir" && mv "$top" "$dir" && rm -rf "$dir.tmp" && touch "$dir/.unpacked"
      echo "$dir"
      return 0
    fi
    echo "web-deps: $pkg $v cannot be fetched; trying an older version" >&2
  done
  echo "web-deps: no source of $pkg could be fetched" >&2
  return 1
}

for pkg in "${PACKAGES[@]}"; do
  stamp="$CACHE/stamps/$pkg"
  want="emcc $EMCC_VERSION ${OPTS[$pkg]}"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -n "$(find "$CACHE/src" -maxdepth 1 -name "$pkg-[0-9]*" -print -quit)" ]; then
    continue
  fi
  src="$(fetch "$pkg")"
  echo "web-deps: building $pkg from $(basename "$src")" >&2
  start=$SECONDS
  build="$CACHE/build/$pkg"
  rm -rf "$build"
  seed=()
  # SDL's configure links a test program per check: start from the answers this emcc gave before.
  checks="$HERE/../web/sdl2-emscripten-checks.cmake"
  if [ "$pkg" = libsdl2 ] && grep -q "SHAQI_CHECKS_EMCC \"$EMCC_VERSION\"" "$checks"; then seed=(-C "$checks"); fi
  # shellcheck disable=SC2086
  emcmake cmake "${seed[@]}" -S "$src" -B "$build" "${COMMON[@]}" ${OPTS[$pkg]} >"$CACHE/build/$pkg.log" 2>&1 ||
    { tail -30 "$CACHE/build/$pkg.log" >&2; exit 1; }
  cmake --build "$build" -j"$JOBS" >>"$CACHE/build/$pkg.log" 2>&1 &&
    cmake --install "$build" >>"$CACHE/build/$pkg.log" 2>&1 ||
    { tail -30 "$CACHE/build/$pkg.log" >&2; exit 1; }
  echo "$want" >"$stamp"
  echo "web-deps: $pkg built in $((SECONDS - start)) s" >&2
done
echo "$PREFIX"
