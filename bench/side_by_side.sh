#!/bin/sh
# Korvantel side by side with tshark's statistics on the same frames, and its speed targets.
#
#   sh bench/side_by_side.sh [--frames N] [--rounds R] [--core C] [--terminal] [--flat] [--json] [--small]
#
# Builds Korvantel and the benchmark tools (build-bench/, Release) and writes the office mix
# (bench_synth_capture --mix: TCP, UDP, DNS, ICMP, ARP, IPX over Ethernet II, raw 802.3, 802.2
# and SNAP, spanning tree; 200 stations in conversation bursts) of N frames (default 1,000,000)
# as a LANdecoder trace and as pcap. Then R rounds (default 7), alternated, each run once pinned
# to core C (taskset -c C; default 3, or the last core of a smaller machine) and once unpinned:
#   batch runs over the trace and the capture at the default -T, over the trace at -T:16384
#   (which holds every pair and conversation of the mix) and -T:1048576, over the same mix between 180,000
#   stations at -T:1048576, and, when tshark is installed,
#   tshark -n -q -z conv,eth -z conv,ip -z endpoints,ip over the capture.
# Prints the medians (wall time, processor time = user + system, frames per second), the peak
# memory, the instructions per frame (valgrind --tool=callgrind: the difference of the counts of
# two lengths of the mix over the difference of their frames), the write calls per million
# frames (strace -f -c), the run in an 80 x 50 tmux terminal with the frame monitor up, and then
# each target, met or not. A tool that is not installed skips its figure with a note.
#   --terminal  the terminal run in --small too (the full mode has it whenever tmux is installed)
#   --flat      the cost per frame of the batch run at 10,000, 300,000 and 3,000,000 frames
#               (what the frames from a tenth of each length on cost, runs alternated)
#   --json      also the batch runs writing the run document (--json run.json), alternated with
#               the same runs without it
#   --small     20,000 frames, one round, no callgrind, strace, terminal or 180,000 stations
#               (for CI: the benchmark keeps working, in seconds)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
frames=1000000
rounds=7
core=""
terminal=1
flat=0
json=0
small=0
while [ $# -gt 0 ]; do
  case "$1" in
    --frames) frames=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --core) core=$2; shift ;;
    --terminal) terminal=2 ;;
    --flat) flat=1 ;;
    --json) json=1 ;;
    --small) small=1 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
if [ $small = 1 ]; then
  frames=20000
  rounds=1
  [ $terminal = 2 ] || terminal=0
fi
many=180000  # the stations of the large variant of the mix

sh "$root/tools/deps.sh"
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCH=ON -DKV_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j"$(nproc)" --target k_vantel bench_synth_capture bench_measure >/dev/null
kv="$root/build-bench/k_vantel"
measure="$root/build-bench/bench/bench_measure"
synth="$root/build-bench/bench/bench_synth_capture"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

have() { command -v "$1" >/dev/null 2>&1; }
pin=""
if have taskset; then
  if [ -z "$core" ]; then
    core=3
    [ "$(nproc)" -gt 3 ] || core=$(($(nproc) - 1))
  fi
  pin="taskset -c $core"
else
  echo "taskset is not installed: the pinned runs are unpinned too"
fi

# One measured run in DIR: prints "SECONDS KIB CPU". The reports of the run before are removed
# first, so every run writes the same.
run_in() {
  dir=$1; shift
  (cd "$dir" && rm -f K_* run.json && "$measure" "$@" </dev/null 2>&1 >/dev/null | tail -n 1)
}
# The median of column COL (1 wall, 2 KiB, 3 processor time) of a file of runs.
median() { awk -v c="${2:-1}" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", n / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# "met" or "NOT met" for a target: a value compared with its bound.
check() {
  if awk -v v="$2" -v b="$4" -v op="$3" 'BEGIN { exit !((op == ">=" && v >= b) || (op == "<=" && v <= b) || (op == "<" && v < b)) }'; then
    echo "  met:     $1 ($2)"
  else
    echo "  NOT met: $1 ($2)"
  fi
}
change() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.1f %%", (a / b - 1) * 100 }'; }
verdicts=""
verdict() { verdicts="$verdicts
$(check "$@")"; }
note() { verdicts="$verdicts
  skipped: $1"; }

mkdir mix
"$synth" --mix "$frames" mix | sed 's/^/Mix of 200 stations: /'
if [ $small = 0 ]; then
  mkdir many
  "$synth" --mix "$frames" many "$many" | sed "s/^/Mix of $many stations: /"
  rm -f many/SYNTH.pcap
fi
have_tshark=0
have tshark && have_tshark=1

# The variants measured in each round: NAME DIR COMMAND...
variants() {
  echo "enf mix $kv SYNTH.ENF -B:ON -H:OFF"
  echo "pcap mix $kv SYNTH.pcap -B:ON -H:OFF"
  echo "t16k mix $kv SYNTH.ENF -B:ON -H:OFF -T:16384"
  echo "t1m mix $kv SYNTH.ENF -B:ON -H:OFF -T:1048576"
  [ $small = 1 ] || echo "many many $kv SYNTH.ENF -B:ON -H:OFF -T:1048576"
  if [ $json = 1 ]; then
    echo "enfjson mix $kv SYNTH.ENF -B:ON -H:OFF --json run.json"
    echo "pcapjson mix $kv SYNTH.pcap -B:ON -H:OFF --json run.json"
  fi
  [ $have_tshark = 0 ] || echo "tshark mix tshark -n -q -r SYNTH.pcap -z conv,eth -z conv,ip -z endpoints,ip"
}
variants >variants.t
i=0
while [ $i -lt "$rounds" ]; do
  while read -r name dir command; do
    run_in "$dir" $pin $command >>"$name.pinned"
    run_in "$dir" $command >>"$name.free"
  done <variants.t
  i=$((i + 1))
done

# A line of the table: LABEL NAME, with the frames per second of the pinned run.
line() {
  pw=$(median "$2.pinned" 1); pc=$(median "$2.pinned" 3)
  fw=$(median "$2.free" 1); fc=$(median "$2.free" 3)
  printf "%-40s %8s %8s %10s   %8s %8s\n" "$1" "$pw" "$pc" "$(rate "$frames" "$pw")" "$fw" "$fc"
}
echo "Frames: $frames, medians of $rounds rounds; pinned to core ${core:-none} and unpinned"
printf "%-40s %8s %8s %10s   %8s %8s\n" "" "wall s" "cpu s" "frames/s" "wall s" "cpu s"
printf "%-40s %28s   %17s\n" "" "---------- pinned ----------" "---- unpinned ---"
line "Korvantel, LANdecoder trace" enf
line "Korvantel, pcap capture" pcap
line "Korvantel, trace, -T:16384" t16k
line "Korvantel, trace, -T:1048576" t1m
[ $small = 1 ] || line "Korvantel, $many stations, -T:1048576" many
if [ $json = 1 ]; then
  line "Korvantel, trace, --json" enfjson
  line "Korvantel, capture, --json" pcapjson
fi
[ $have_tshark = 0 ] || line "tshark statistics, pcap capture" tshark

enf=$(median enf.pinned); pcap=$(median pcap.pinned)
peak=$(cat enf.pinned enf.free pcap.pinned pcap.free | awk '{ print $2 }' | sort -n | tail -n 1)
echo "Korvantel peak memory at the default -T: $((peak / 1024)) MiB"
if [ $json = 1 ]; then
  echo "With --json, LANdecoder trace: $(change "$(median enfjson.pinned)" "$enf") against the run without"
  echo "With --json, pcap capture:     $(change "$(median pcapjson.pinned)" "$pcap") against the run without"
fi

if [ $have_tshark = 1 ]; then
  ts=$(median tshark.pinned)
  echo "Ratio to tshark (pinned): LANdecoder trace $(ratio "$ts" "$enf") x, pcap capture $(ratio "$ts" "$pcap") x"
  verdict "at least 20 x tshark's statistics on the LANdecoder trace (pinned)" "$(ratio "$ts" "$enf")" ">=" 20
  verdict "at least 20 x tshark's statistics on the pcap capture (pinned)" "$(ratio "$ts" "$pcap")" ">=" 20
else
  note "tshark is not installed: no ratio to tshark's statistics"
fi

if [ $small = 1 ]; then
  note "--small: no instruction count"
elif ! have valgrind; then
  note "valgrind is not installed: no instruction count"
else
  # The instructions of the frames from a quarter of the mix to its end (at most 400,000 frames,
  # since callgrind is slow): the runs' counts differ by those frames only.
  long=$((frames < 400000 ? frames : 400000))
  short=$((long / 4))
  mkdir cg_short cg_long
  "$synth" --mix "$short" cg_short >/dev/null
  "$synth" --mix "$long" cg_long >/dev/null
  # instructions DIR SWITCHES...: the count callgrind collected over a batch run of the trace.
  instructions() {
    dir=$1; shift
    (cd "$dir" && rm -f K_* && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$kv" SYNTH.ENF -B:ON -H:OFF "$@" \
      </dev/null 2>&1 >/dev/null | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p')
  }
  per_frame() {
    a=$(instructions cg_short "$@"); b=$(instructions cg_long "$@")
    awk -v a="$a" -v b="$b" -v n="$((long - short))" 'BEGIN { printf "%.0f", (b - a) / n }'
  }
  ipf=$(per_frame)
  ipf1m=$(per_frame -T:1048576)
  rm -rf cg_short cg_long
  echo "Instructions per frame (callgrind, frames $short to $long): $ipf at the default -T, $ipf1m at -T:1048576"
  verdict "at most 1,000 instructions per frame" "$ipf" "<=" 1000
fi

# Processor time against wall time where a second thread would show: the unpinned runs.
verdict "processor time at most 1.1 x wall time, LANdecoder trace (unpinned)" \
  "$(ratio "$(median enf.free 3)" "$(median enf.free 1)")" "<=" 1.1
verdict "processor time at most 1.1 x wall time, pcap capture (unpinned)" \
  "$(ratio "$(median pcap.free 3)" "$(median pcap.free 1)")" "<=" 1.1

if [ $small = 1 ]; then
  note "--small: no count of write calls"
elif ! have strace; then
  note "strace is not installed: no count of write calls"
else
  # writes FILE: the write calls of a batch run over it, per million frames.
  writes() {
    (cd mix && rm -f K_* && strace -f -c -o ../strace.t -e trace=write,writev,pwrite64,pwritev,pwritev2 \
      "$kv" "$1" -B:ON -H:OFF </dev/null >/dev/null 2>&1) || true
    awk -v n="$frames" '$NF ~ /^(write|writev|pwrite64|pwritev|pwritev2)$/ { calls += $4 }
      END { printf "%.0f", calls * 1000000 / n }' strace.t
  }
  wenf=$(writes SYNTH.ENF); wpcap=$(writes SYNTH.pcap)
  echo "Write calls per million frames (strace): LANdecoder trace $wenf, pcap capture $wpcap"
  verdict "at most 1,000 write calls per million frames, LANdecoder trace" "$wenf" "<=" 1000
  verdict "at most 1,000 write calls per million frames, pcap capture" "$wpcap" "<=" 1000
fi

t16k=$(median t16k.pinned); t1m=$(median t1m.pinned)
echo "-T:1048576 against -T:16384 (pinned): $(change "$t1m" "$t16k")"
verdict "-T:1048576 at most 5 % dearer than -T:16384 (ratio)" "$(ratio "$t1m" "$t16k")" "<=" 1.05
if [ $small = 1 ]; then
  note "--small: no run of $many stations"
else
  manyt=$(median many.pinned)
  echo "$many stations against 200, both at -T:1048576 (pinned, cost per frame): $(ratio "$manyt" "$t1m") x"
  verdict "$many stations at most 2.2 x the cost per frame of 200 stations" "$(ratio "$manyt" "$t1m")" "<=" 2.2
fi

if [ $terminal = 0 ]; then
  note "no terminal run (--small without --terminal)"
elif ! have tmux; then
  note "tmux is not installed: no terminal run"
else
  # The run draws its screen in the terminal (standard input and output); the measurement goes
  # to a file with the run's standard error.
  : >term.t
  i=0
  while [ $i -lt "$rounds" ]; do
    rm -f mix/K_* mix/term.out
    session="kvbench$$"
    tmux -L "$session" new-session -d -s "$session" -x 80 -y 50 -c "$work/mix" \
      "TERM=xterm-256color '$measure' $pin '$kv' SYNTH.ENF -B:ON -H:OFF 2>term.out"
    while tmux -L "$session" has-session -t "$session" 2>/dev/null; do sleep 0.1; done
    tail -n 1 mix/term.out >>term.t
    i=$((i + 1))
  done
  term=$(median term.t)
  echo "Korvantel in an 80 x 50 terminal (pinned): $term s wall, $(median term.t 3) s cpu, $(ratio "$term" "$enf") x the run without a terminal"
  verdict "the terminal run at most 1.5 x the headless run" "$(ratio "$term" "$enf")" "<=" 1.5
fi
verdict "peak memory under 32 MiB at the default -T" "$((peak / 1024))" "<" 32

if [ $flat = 1 ]; then
  # A run has costs that do not grow with its frames (start, report headers, the summaries of
  # tables that are full after a few thousand frames). The cost per frame at n frames is what the
  # frames from n / 10 to n cost: the runs over n / 10 and over n frames alternate, and the
  # difference of their medians is taken. Short runs vary most, so they run most often: 25 times
  # each up to 10,000 frames, 11 up to 300,000, 5 beyond. The whole run's average over a run
  # without frames is shown beside it. These runs use the frames drawn one by one, pinned.
  rm -rf mix many
  mkdir -p flat/zero flat/short flat/long
  # seconds DIR: one run's wall time, its peak memory kept.
  seconds() {
    set -- $(run_in "$1" $pin "$kv" SYNTH.ENF -B:ON -H:OFF)
    echo "$2" >>flatmem.t
    echo "$1"
  }
  times_for() {
    if [ "$1" -le 10000 ]; then echo 25; elif [ "$1" -le 300000 ]; then echo 11; else echo 5; fi
  }
  : >costs.t; : >flatmem.t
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
    zero=$(median zero.t)
    short=$(median short.t)
    long=$(median long.t)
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
  verdict "peak memory under 32 MiB up to 3,000,000 frames" "$((flatpeak / 1024))" "<" 32
  verdict "cost per frame flat from 10,000 to 3,000,000 frames (dearest / cheapest)" "$spread" "<=" 1.25
fi

echo "Targets:"
echo "$verdicts" | sed '/^$/d'
