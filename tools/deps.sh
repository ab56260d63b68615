#!/bin/sh
# Installs the Debian packages that building and testing Korvantel needs, when they are missing:
# the build and test tools, and clang with its libFuzzer and sanitizer runtimes for the fuzz targets.
# As root it installs them; otherwise it prints the apt-get line to run.
# With --browser also Chromium, in which the tests open the HTML page (tools/test.sh asks for it).
set -e
need=""
for pkg in cmake g++ make pkg-config libncurses-dev libgtest-dev libbenchmark-dev libpcap-dev zlib1g-dev rapidjson-dev tmux clang; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need="$need $pkg"
done
if [ "$1" = --browser ] && ! command -v chromium >/dev/null 2>&1; then
  need="$need chromium"
fi
# libFuzzer comes with the clang runtime package of the clang version that "clang" installs.
version=$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
[ -z "$version" ] && version=$(apt-cache depends clang 2>/dev/null | sed -n 's/.*Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
if [ -n "$version" ] && ! dpkg -s "libclang-rt-$version-dev" >/dev/null 2>&1; then
  need="$need libclang-rt-$version-dev"
fi
[ -z "$need" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # Before the first apt-get update the clang version may not have been known.
  if [ -z "$version" ]; then
    version=$(apt-cache depends clang 2>/dev/null | sed -n 's/.*Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
    [ -n "$version" ] && need="$need libclang-rt-$version-dev"
  fi
  apt-get install -y -qq $need >/dev/null
else
  echo "Korvantel needs these Debian packages:$need" >&2
  echo "Install them with:  sudo apt-get install -y$need" >&2
  exit 1
fi
