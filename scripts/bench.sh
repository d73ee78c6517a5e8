#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them all, one after another, then
# prints one table with the machine it ran on. Each benchmark measures Vellora
# and its floor or reference side by side, taking turns, and quotes medians.
#
#   scripts/bench.sh
#
# Start-up runs under an Xvfb of its own with the machine's real df and blkid;
# the drive report uses the real findmnt, lsblk, sudo and smartctl on "/" (run
# it as root or set VELLORA_BENCH_PASSWORD); the volume list uses a fake df and
# a blkid that takes 5 ms; the stall benchmark uses stand-in tools that hang,
# answer slowly or print one line of many megabytes; the drive history
# records into a temporary file of 10,000 records.
# Knobs: BUILD_DIR, STARTUP_RUNS, REPORTS, LIST_RUNS, HISTORY_REPORTS.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
startup_runs=${STARTUP_RUNS:-15}
reports=${REPORTS:-50}
list_runs=${LIST_RUNS:-7}
history_reports=${HISTORY_REPORTS:-200}

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

echo "bench: building in $build" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLORA_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target vellora bench_readers bench_startup bench_minimal_window \
    bench_drive_report bench_volume_list bench_stalls bench_history bench_drive_list >/dev/null

# Xvfb says which display it took once it is ready for clients; -noreset
# keeps it from resetting, and refusing clients, whenever the last one leaves.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "bench: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
display=":$(head -n 1 "$work/display")"

rows="$work/rows"
echo "bench: text readers" >&2
"$build/bench/bench_readers" >"$work/readers"
echo "bench: start-up, $startup_runs runs each" >&2
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" \
    "$build/bench/bench_startup" "$startup_runs" 2000 "$build/src/vellora" "$build/bench/bench_minimal_window" \
    >>"$rows"
echo "bench: drive report, $reports reports" >&2
QT_QPA_PLATFORM=offscreen "$build/bench/bench_drive_report" "$reports" >>"$rows"
echo "bench: volume list, $list_runs runs per size" >&2
QT_QPA_PLATFORM=offscreen "$build/bench/bench_volume_list" "$list_runs" >>"$rows"
echo "bench: event-loop stalls of each action" >&2
QT_QPA_PLATFORM=offscreen "$build/bench/bench_stalls" >>"$rows" || true
echo "bench: drive history, $history_reports reports" >&2
"$build/bench/bench_history" "$history_reports" >>"$rows"
echo "bench: drive list, rounds of 8 and 64 drives" >&2
QT_QPA_PLATFORM=offscreen "$build/bench/bench_drive_list" >>"$rows"

echo
echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
     "$(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) memory," \
     "load average $(cut -d ' ' -f 1-3 /proc/loadavg) at the end"
echo
echo "| Benchmark | Vellora | Floor or reference | Judged by | Target | Result |"
echo "|---|---|---|---|---|---|"
grep '^|' "$rows"
echo
echo "Text readers' throughput (bench_readers):"
echo
sed 's/^/    /' "$work/readers"
