#!/bin/sh
# The main job on the bundled samples: builds Korvantel and the sample traces, runs it over them
# in a fresh demo folder, and tells where the reports are.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
sh tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target k_vantel sample_traces >/dev/null
rm -rf demo
mkdir demo
cp build/samples/traces/OFFICE.ENF build/samples/traces/CAMPUS.TRF build/samples/traces/OFFICE2.ENF demo/
cd demo
# One run over the three LANdecoder traces: the keys of the menu come from a pipe (Trace Files, mark all,
# Run!, start, then Exit). -H:OFF: no halts on alarms and no countdowns. The run also writes its
# HTML page, report.html.
# A normal end of Korvantel has exit code 1.
rc=0
printf '\033[C\rM\r\033[C\033[C\r\r\r\033y\r' | "$root/build/k_vantel" -H:OFF --html report.html || rc=$?
if [ "$rc" != 1 ]; then
  echo "Korvantel ended with exit code $rc" >&2
  exit 1
fi
echo "Korvantel ran over OFFICE.ENF, CAMPUS.TRF and OFFICE2.ENF."
echo "The reports are in $root/demo:"
ls K_* | sed 's/^/  /'
echo
echo "Duplicate address events found (K_EVENTS.LOG):"
grep '^dup/' K_EVENTS.LOG | sed 's/^/  /'
echo
echo "The run's page, to open in a browser: $root/demo/report.html"
echo
# Today's capture (VLANs, IPv6, PPPoE) in a second run, in batch mode, with its reports in their
# own folder.
cp "$root/build/samples/traces/MODERN.pcapng" .
mkdir modern
rc=0
"$root/build/k_vantel" MODERN.pcapng -B:ON -H:OFF --out modern --html modern/report.html </dev/null >modern/summary.txt || rc=$?
if [ "$rc" != 1 ]; then
  echo "Korvantel ended with exit code $rc on MODERN.pcapng" >&2
  exit 1
fi
echo "Korvantel ran over MODERN.pcapng (today's office LAN: VLANs, IPv6, PPPoE)."
echo "Its reports are in $root/demo/modern, its summary in modern/summary.txt:"
sed -n '/^Table /p' modern/summary.txt | sed 's/^/  /'
echo "Its page: $root/demo/modern/report.html"
echo
echo "To open the interactive menu on these traces:  cd $root/demo && ../build/k_vantel"
