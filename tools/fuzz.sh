#!/bin/sh
# Builds the libFuzzer targets with clang's sanitizers in build-fuzz/ and runs each for a while.
#   sh tools/fuzz.sh [SECONDS] [TARGET...]      60 seconds and every target unless given
# Targets: trace_reader, capture_reader, batch_run, run_document. Each first replays its regression fixtures
# (tests/fuzz/fixtures/TARGET), then fuzzes from its seed inputs and the corpus grown by earlier
# runs (build-fuzz/corpus/TARGET). An input that finds a fault is written to build-fuzz/artifacts/.
# KV_FUZZ_FLAGS adds libFuzzer options (e.g. "-jobs=4 -workers=4"); KV_BUILD_JOBS sets the
# number of build jobs.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-trace_reader capture_reader batch_run run_document}
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DKV_BUILD_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
set --
for t in $targets; do set -- "$@" "fuzz_$t"; done
cmake --build build-fuzz -j"${KV_BUILD_JOBS:-$(nproc)}" --target fuzz_corpus "$@"
mkdir -p build-fuzz/artifacts
for t in $targets; do
  bin=$root/build-fuzz/tests/fuzz/fuzz_$t
  log=$root/build-fuzz/fuzz_$t.log
  mkdir -p "$root/build-fuzz/corpus/$t"
  echo "fuzz_$t: regression fixtures, then $seconds seconds (log: $log)"
  status=0
  { "$bin" "$root/tests/fuzz/fixtures/$t"/* &&
    "$bin" "$root/build-fuzz/corpus/$t" "$root/build-fuzz/tests/fuzz/seeds/$t" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$root/build-fuzz/artifacts/$t-" \
      $KV_FUZZ_FLAGS; } >"$log" 2>&1 || status=$?
  if [ "$status" != 0 ]; then
    tail -n 60 "$log"
    echo "fuzz_$t found a fault; the input is in build-fuzz/artifacts/" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$log" | tail -n 1
done
