#!/bin/sh
# Fails when a source file includes a folder above its own: the frame's road runs one way, from
# the platform up to the session. Usage: check_layers.sh [src folder]
src=${1:-$(dirname "$0")/../src}
layers="platform core trace decode stats reports pipeline ui session"
rank() {
  i=0
  for l in $layers; do
    [ "$l" = "$1" ] && { echo $i; return; }
    i=$((i + 1))
  done
  echo -1
}
status=0
for folder in $layers; do
  [ -d "$src/$folder" ] || continue
  own=$(rank "$folder")
  for file in "$src/$folder"/*.h "$src/$folder"/*.cpp; do
    [ -f "$file" ] || continue
    for used in $(sed -n 's/^#include "\([a-z]*\)\/.*"/\1/p' "$file" | sort -u); do
      r=$(rank "$used")
      if [ "$r" -gt "$own" ]; then
        echo "$file includes $used/, which is above $folder/" >&2
        status=1
      fi
    done
  done
done
exit $status
