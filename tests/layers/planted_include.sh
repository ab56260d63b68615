#!/bin/sh
# The layer check itself: it passes on a copy of the sources and fails once an include that runs
# upward (a decoder including the screen) is planted in the copy.
set -e
check=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$src" "$tmp/src"
sh "$check" "$tmp/src"
printf '#include "ui/program.h"\n' >> "$tmp/src/decode/dlc.cpp"
if sh "$check" "$tmp/src" 2>"$tmp/out"; then
  echo "an upward include passed the layer check" >&2
  exit 1
fi
grep -q "dlc.cpp includes ui/" "$tmp/out"
