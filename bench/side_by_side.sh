#!/bin/sh
# Korvantel side by side with tshark's statistics on the same frames.
#
#   sh bench/side_by_side.sh [--frames N] [--rounds R] [--terminal] [--flat] [--json] [--small]
#
# Builds Korvantel and the benchmark tools (build-bench/), writes a synthetic Ethernet capture of
# N frames (default 300000) as a LANdecoder trace and as pcap, and runs, alternated, R rounds
# (default 3) of: a batch Korvantel run over each, and, when tshark is installed,
#   tshark -n -q -z conv,eth -z conv,ip -z endpoints,ip
# over the pcap. Prints the medians as frames per second, the ratios and the peak memory, and
# then each speed target, met or not.
#   --terminal  also runs the batch run in an 80 x 50 tmux terminal with the frame monitor up,
#               against the same run without a terminal
#   --flat      the cost per frame of the batch run at 10,000, 300,000 and 3,000,000 frames
#               (what the frames from a tenth of each length on cost, runs alternated)
#   --json      also the batch runs writing the run document (--json run.json), alternated with
#               the same runs without it
#   --small     20,000 frames, one round (for CI: the benchmark keeps working)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
frames=300000
rounds=3
terminal=0
flat=0
json=0
while [ $# -gt 0 ]; do
  case "$1" in
    --frames) frames=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --terminal) terminal=1 ;;
    --flat) flat=1 ;;
    --json) json=1 ;;
    --small) frames=20000; rounds=1 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

sh "$root/tools/deps.sh"
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCH=ON -DKV_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j"$(nproc)" --target k_vantel bench_synth_capture bench_measure >/dev/null
kv="$root/build-bench/k_vantel"
measure="$root/build-bench/bench/bench_measure"
synth="$root/build-bench/bench/bench_synth_capture"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# One measured run: prints "SECONDS KIB". The reports of the run before are removed first, so
# every run writes the same.
run() {
  rm -f K_* run.json
  "$measure" "$@" </dev/null 2>&1 >/dev/null | tail -n 1
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", n / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
# "met" or "NOT met" for a target: a value compared with its bound.
check() {
  if awk -v v="$2" -v b="$4" -v op="$3" 'BEGIN { exit !((op == ">=" && v >= b) || (op == "<=" && v <= b) || (op == "<" && v < b)) }'; then
    echo "  met:     $1 ($2)"
  else
    echo "  NOT met: $1 ($2)"
  fi
}
change() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.1f %%", (a / b - 1) * 100 }'; }

"$synth" "$frames" "$work"
have_tshark=0
command -v tshark >/dev/null 2>&1 && have_tshark=1

: >enf.t; : >pcap.t; : >tshark.t; : >mem.t; : >enfjson.t; : >pcapjson.t
i=0
while [ $i -lt "$rounds" ]; do
  set -- $(run "$kv" SYNTH.ENF -B:ON -H:OFF); echo "$1" >>enf.t; echo "$2" >>mem.t
  set -- $(run "$kv" SYNTH.pcap -B:ON -H:OFF); echo "$1" >>pcap.t; echo "$2" >>mem.t
  if [ $json = 1 ]; then
    set -- $(run "$kv" SYNTH.ENF -B:ON -H:OFF --json run.json); echo "$1" >>enfjson.t
    set -- $(run "$kv" SYNTH.pcap -B:ON -H:OFF --json run.json); echo "$1" >>pcapjson.t
  fi
  if [ $have_tshark = 1 ]; then
    set -- $(run tshark -n -q -r SYNTH.pcap -z conv,eth -z conv,ip -z endpoints,ip); echo "$1" >>tshark.t
  fi
  i=$((i + 1))
done
enf=$(median <enf.t)
pcap=$(median <pcap.t)
peak=$(sort -n mem.t | tail -n 1)
echo "Frames: $frames (median of $rounds)"
echo "Korvantel, LANdecoder trace: $enf s, $(rate "$frames" "$enf") frames/s"
echo "Korvantel, pcap capture:     $pcap s, $(rate "$frames" "$pcap") frames/s"
echo "Korvantel peak memory: $((peak / 1024)) MiB"
verdicts="$(check "peak memory under 32 MiB" "$((peak / 1024))" "<" 32)"
if [ $json = 1 ]; then
  enfjson=$(median <enfjson.t)
  pcapjson=$(median <pcapjson.t)
  echo "With --json, LANdecoder trace: $enfjson s, $(change "$enfjson" "$enf") against the run without"
  echo "With --json, pcap capture:     $pcapjson s, $(change "$pcapjson" "$pcap") against the run without"
fi
if [ $have_tshark = 1 ]; then
  ts=$(median <tshark.t)
  echo "tshark statistics:           $ts s, $(rate "$frames" "$ts") frames/s"
  echo "Ratio to tshark: LANdecoder trace $(ratio "$ts" "$enf") x, pcap capture $(ratio "$ts" "$pcap") x"
  verdicts="$verdicts
$(check "at least 20 x tshark's statistics on the LANdecoder trace" "$(ratio "$ts" "$enf")" ">=" 20)
$(check "at least 20 x tshark's statistics on the pcap capture" "$(ratio "$ts" "$pcap")" ">=" 20)"
else
  echo "tshark is not installed: no ratio"
fi

if [ $terminal = 1 ]; then
  if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: no terminal run"
  else
    : >term.t
    i=0
    while [ $i -lt "$rounds" ]; do
      rm -f K_* term.out
      session="kvbench$$"
      tmux -L "$session" new-session -d -s "$session" -x 80 -y 50 -c "$work" \
        "TERM=xterm-256color '$measure' '$kv' SYNTH.ENF -B:ON -H:OFF 2>term.out >/dev/null"
      while tmux -L "$session" has-session -t "$session" 2>/dev/null; do sleep 0.1; done
      tail -n 1 term.out | cut -d' ' -f1 >>term.t
      i=$((i + 1))
    done
    term=$(median <term.t)
    echo "Korvantel in an 80 x 50 terminal: $term s, $(ratio "$term" "$enf") x the run without a terminal"
    verdicts="$verdicts
$(check "the terminal run at most 1.5 x the headless run" "$(ratio "$term" "$enf")" "<=" 1.5)"
  fi
fi

if [ $flat = 1 ]; then
  # A run has costs that do not grow with its frames (start, report headers, the summaries of
  # tables that are full after a few thousand frames). The cost per frame at n frames is what the
  # frames from n / 10 to n cost: the runs over n / 10 and over n frames alternate, and the
  # difference of their medians is taken. Short runs vary most, so they run most often: 25 times
  # each up to 10,000 frames, 11 up to 300,000, 5 beyond. The whole run's average over a run
  # without frames is shown beside it.
  mkdir -p flat/zero flat/short flat/long
  # seconds DIR: one run's wall time, its peak memory kept.
  seconds() {
    set -- $(cd "$1" && run "$kv" SYNTH.ENF -B:ON -H:OFF)
    echo "$2" >>flatmem.t
    echo "$1"
  }
  times_for() {
    if [ "$1" -le 10000 ]; then echo 25; elif [ "$1" -le 300000 ]; then echo 11; else echo 5; fi
  }
  : >costs.t; : >flatmem.t
  rm -f SYNTH.ENF SYNTH.pcap
  "$synth" 0 flat/zero >/dev/null
  for n in 10000 300000 3000000; do
    tenth=$((n / 10))
    "$synth" "$tenth" flat/short >/dev/null
    "$synth" "$n" flat/long >/dev/null
    : >zero.t; : >short.t; : >long.t
    i=0
    while [ $i -lt "$(times_for "$n")" ]; do
      seconds flat/zero >>zero.t
      seconds flat/short >>short.t
      seconds flat/long >>long.t
      i=$((i + 1))
    done
    zero=$(median <zero.t)
    short=$(median <short.t)
    long=$(median <long.t)
    cost=$(awk -v a="$short" -v b="$long" -v n="$n" -v m="$tenth" 'BEGIN { printf "%.3f", (b - a) * 1e6 / (n - m) }')
    whole=$(awk -v z="$zero" -v b="$long" -v n="$n" 'BEGIN { printf "%.3f", (b - z) * 1e6 / n }')
    echo "$cost" >>costs.t
    [ "$n" = 10000 ] && echo "A run without frames: $zero s"
    echo "Cost per frame at $n frames: $cost us (frames $tenth to $n; whole run over a run without frames: $whole us)"
  done
  rm -rf flat
  flatpeak=$(sort -n flatmem.t | tail -n 1)
  echo "Peak memory of these runs: $((flatpeak / 1024)) MiB"
  # Flat: the dearest frame costs at most a quarter more than the cheapest.
  spread=$(sort -n costs.t | awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.2f", high / low }')
  verdicts="$verdicts
$(check "peak memory under 32 MiB up to 3,000,000 frames" "$((flatpeak / 1024))" "<" 32)
$(check "cost per frame flat from 10,000 to 3,000,000 frames (dearest / cheapest)" "$spread" "<=" 1.25)"
fi

echo "Targets:"
echo "$verdicts" | sed '/^$/d'

