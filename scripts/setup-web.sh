#!/usr/bin/env bash
# The browser build: Debian's emscripten, Node.js, npm and Chromium; the
# libraries the game links, built for WebAssembly from Debian's own source
# packages into build-web/deps (once, reused); the page in build-web/; the
# browser test's npm packages (playwright-core, driving the installed Chromium).
#   scripts/setup-web.sh          everything
#   scripts/setup-web.sh --deps   only the packages and the libraries
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
wanted=(emscripten chromium dpkg-dev xz-utils gzip)
# A Node.js from elsewhere (with its own npm) is kept; Debian's otherwise.
command -v node >/dev/null || wanted+=(nodejs)
command -v npm >/dev/null || wanted+=(npm)
missing=()
for p in "${wanted[@]}"; do installed "$p" || missing+=("$p"); done

# The libraries' sources come from deb-src entries for the release's own archive.
has_src() {
  grep -Eqs '^deb-src .* bookworm( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
    grep -Eqs '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources
}
updated=0
if ! has_src; then
  mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  [ -n "$mirror" ] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
  # The same key as the binary entry: apt refuses one source with two.
  key=$(awk '/^Signed-By:/{print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  echo "setup-web: adding a deb-src entry for bookworm ($mirror)"
  echo "deb-src ${key:+[signed-by=$key] }$mirror bookworm main" | $SUDO tee /etc/apt/sources.list.d/hotel-bookworm-src.list >/dev/null
  $SUDO apt-get update -qq || { $SUDO rm -f /etc/apt/sources.list.d/hotel-bookworm-src.list; exit 1; }
  updated=1
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web: installing ${missing[*]}"
  [ $updated -eq 1 ] || $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# emscripten finds its JavaScript parser only there.
export NODE_PATH=/usr/share/nodejs
JOBS=$(nproc)
deps=$PWD/build-web/deps
prefix=$deps/prefix
mkdir -p "$deps/src" "$deps/obj" "$prefix"

# fetch PACKAGE: unpacks Debian's source of PACKAGE under deps/src; prints its folder.
fetch() {
  local pkg=$1 dir
  dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n 1)
  if [ -z "$dir" ]; then
    (cd "$deps/src" && apt-get source -qq --download-only "$pkg" >/dev/null 2>&1 &&
      dpkg-source --no-check -x ./"$pkg"_*.dsc >/dev/null)
    dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n 1)
  fi
  [ -n "$dir" ] || { echo "setup-web: no source package $pkg" >&2; exit 1; }
  echo "$dir"
}

# cmake_lib PACKAGE CMAKE-ARGS...: configure, build and install a CMake source package.
cmake_lib() {
  local pkg=$1 src; shift
  src=$(fetch "$pkg")
  emcmake cmake -S "$src" -B "$deps/obj/$pkg" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  ninja -C "$deps/obj/$pkg" -j "$JOBS" install
}

pc() {   # NAME LIBS: a pkg-config file for a library built without one
  printf 'Name: %s\nDescription: %s\nVersion: 0\nLibs: -L%s/lib %s\nCflags: -I%s/include\n' \
    "$1" "$1" "$prefix" "$2" "$prefix" >"$prefix/lib/pkgconfig/$1.pc"
}

build_one() {
  local pkg=$1
  case $pkg in
  zlib)
    local src; src=$(fetch zlib)
    rm -rf "$deps/obj/zlib" && cp -a "$src" "$deps/obj/zlib"
    (cd "$deps/obj/zlib" && emconfigure ./configure --static --prefix="$prefix" &&
      emmake make -j "$JOBS" libz.a && emmake make install) ;;
  libdeflate)
    local src; src=$(fetch libdeflate)
    rm -rf "$deps/obj/libdeflate" && cp -a "$src" "$deps/obj/libdeflate"
    (cd "$deps/obj/libdeflate" && emmake make -j "$JOBS" CC=emcc AR=emar libdeflate.a)
    mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
    cp "$deps/obj/libdeflate/libdeflate.a" "$prefix/lib/"
    cp "$deps/obj/libdeflate/libdeflate.h" "$prefix/include/"
    pc libdeflate -ldeflate ;;
  libspng)   # one C file; its CMake file cannot build only the static library
    local src; src=$(fetch libspng)
    mkdir -p "$deps/obj/libspng" "$prefix/lib/pkgconfig" "$prefix/include"
    emcc -O2 -DSPNG_STATIC -DSPNG_DISABLE_OPT=1 -I"$prefix/include" -c "$src/spng/spng.c" -o "$deps/obj/libspng/spng.o"
    emar rcs "$prefix/lib/libspng.a" "$deps/obj/libspng/spng.o"
    cp "$src/spng/spng.h" "$prefix/include/"
    pc spng -lspng ;;
  jansson)
    cmake_lib jansson -DJANSSON_BUILD_DOCS=OFF -DJANSSON_EXAMPLES=OFF -DJANSSON_WITHOUT_TESTS=ON ;;
  freetype)
    cmake_lib freetype -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
      -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON ;;
  tinyxml2)
    cmake_lib tinyxml2 -Dtinyxml2_BUILD_TESTING=OFF ;;
  esac
}

build_dep() {   # PACKAGE: once, remembered by a stamp holding the source's folder name
  local pkg=$1 stamp=$deps/$1.done log=$deps/obj/$1.log
  [ -f "$stamp" ] && return 0
  echo "setup-web: building $pkg for WebAssembly"
  # In the background so that a failing step stops it (errexit holds there).
  (build_one "$pkg") >"$log" 2>&1 &
  wait $! || { tail -n 40 "$log" >&2; echo "setup-web: $pkg failed (log: $log)" >&2; exit 1; }
  basename "$(fetch "$pkg")" >"$stamp"
}

for pkg in zlib libdeflate libspng jansson freetype tinyxml2; do build_dep "$pkg"; done
[ "${1:-}" = "--deps" ] && exit 0

# The web build (the nosimd/ tree inside it is built by it); release flags as the native build's.
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
ninja -C build-web -j "$JOBS"

# The browser test's driver, as the lock file pins it (no browser download: it drives Debian's).
# Without it (no registry reached) everything else still builds; the browser test says it is skipped.
if ! cmp -s tests/web/package-lock.json tests/web/node_modules/.lock-copy; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.lock-copy) ||
    echo "setup-web: npm ci failed in tests/web: the browser test will be skipped until it succeeds" >&2
fi
