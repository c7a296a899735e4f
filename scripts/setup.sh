#!/usr/bin/env bash
# Installs what is missing from Debian's archive, then configures and builds.
#   scripts/setup.sh            normal build in build/
#   scripts/setup.sh --asan     also the AddressSanitizer + UBSan build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config ca-certificates
  libjansson-dev libspng-dev libpng-dev libcurl4-openssl-dev libfreetype-dev libtinyxml2-dev
  libcpp-httplib-dev openssl libsdl2-dev libsdl2-mixer-dev openjdk-17-jdk-headless
  libgtest-dev libbenchmark-dev libstb-dev libpixman-1-dev libdeflate-dev zlib1g-dev python3 clang libclang-rt-dev
  dpkg-dev file
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

JOBS=$(nproc)
build() {   # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  ninja -C "$dir" -j "$JOBS"
}

# Optimised without debug info: the game and the benchmarks run at full speed
# and the build stays quick on a small machine.
build build -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
if [ "${1:-}" = "--asan" ]; then
  # Light optimisation and line tables: readable sanitizer reports, faster to build.
  build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DHOTEL_SANITIZE=ON -DHOTEL_BUILD_BENCH=OFF -DHOTEL_BUILD_DESKTOP=OFF
fi
