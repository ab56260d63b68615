#!/bin/sh
# The line coverage per source folder that the fuzz targets reach in a given time, as a table.
#   sh tools/fuzz_coverage.sh [SECONDS] [TARGET...]     60 seconds and every target unless given
# Builds the targets with clang's coverage instrumentation (beside the sanitizers) in build-cov/, fuzzes
# each for SECONDS from its seed inputs and regression fixtures alone (a fresh corpus, so that the
# figure does not depend on earlier runs), merges the profiles and prints one markdown row per
# folder of src/ plus the total. The per-file report is left in build-cov/coverage.txt.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-trace_reader capture_reader batch_run run_document}
# The llvm tools of clang's own version read its profiles; the unversioned ones otherwise.
major=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
profdata=llvm-profdata-$major cov=llvm-cov-$major
command -v "$profdata" >/dev/null 2>&1 || profdata=llvm-profdata
command -v "$cov" >/dev/null 2>&1 || cov=llvm-cov
cmake -S . -B build-cov -DCMAKE_CXX_COMPILER=clang++ -DKV_BUILD_FUZZ=ON -DKV_FUZZ_COVERAGE=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
set --
for t in $targets; do set -- "$@" "fuzz_$t"; done
cmake --build build-cov -j"${KV_BUILD_JOBS:-$(nproc)}" --target fuzz_corpus "$@" >/dev/null
rm -rf build-cov/profiles build-cov/corpus
mkdir -p build-cov/profiles build-cov/artifacts
objects=""
for t in $targets; do
  bin=$root/build-cov/tests/fuzz/fuzz_$t
  mkdir -p "$root/build-cov/corpus/$t"
  echo "fuzz_$t: $seconds seconds" >&2
  # The entries change the current directory, so every path here is absolute.
  LLVM_PROFILE_FILE="$root/build-cov/profiles/$t-%p.profraw" "$bin" "$root/build-cov/corpus/$t" \
    "$root/build-cov/tests/fuzz/seeds/$t" "$root/tests/fuzz/fixtures/$t" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$root/build-cov/artifacts/$t-" \
    >"$root/build-cov/fuzz_$t.log" 2>&1 || { tail -n 30 "$root/build-cov/fuzz_$t.log"; exit 1; }
  # llvm-cov takes the first binary as it is, each further one after -object=.
  objects="${objects:+$objects -object=}$bin"
done
"$profdata" merge -sparse build-cov/profiles/*.profraw -o build-cov/coverage.profdata
# shellcheck disable=SC2086 # the binaries are separate words
"$cov" report $objects -instr-profile=build-cov/coverage.profdata "$root/src" >build-cov/coverage.txt
# Columns of a file's row: name, regions (3), functions (3), lines, missed lines, cover, branches.
# Files are named from src/ on (or in full when they lie in several folders' trees).
awk -v seconds="$seconds" '
  $1 != "TOTAL" && $1 != "Filename" && index($1, "/") > 0 && $8 ~ /^[0-9]+$/ {
    name = $1; sub(".*/src/", "", name)
    folder = name; sub("/.*", "", folder)
    if (folder == name) next
    lines[folder] += $8; missed[folder] += $9
    if (!(folder in seen)) { seen[folder] = 1; order[++n] = folder }
  }
  END {
    printf "| folder (after %s s per target) | lines | covered |\n|---|---:|---:|\n", seconds
    split("platform core trace decode stats reports pipeline ui session", layers, " ")
    for (i = 1; i <= 9; ++i) {
      f = layers[i]
      if (!(f in seen)) continue
      printf "| src/%s | %d | %.1f %% |\n", f, lines[f], 100 * (lines[f] - missed[f]) / lines[f]
      all += lines[f]; allMissed += missed[f]
    }
    if (all > 0) printf "| all | %d | %.1f %% |\n", all, 100 * (all - allMissed) / all
  }' build-cov/coverage.txt
