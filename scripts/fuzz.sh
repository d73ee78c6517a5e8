#!/usr/bin/env bash
# Fuzzes the text readers with libFuzzer (clang-14, ASan + UBSan).
#   scripts/fuzz.sh replay            seeds plus a fixed run of further inputs per
#                                     target, fixed seed; any crash, time-out or
#                                     sanitizer report fails (for the test command)
#   scripts/fuzz.sh explore [SECONDS] open-ended search per target (default: until
#                                     stopped); new inputs and crashes go to
#                                     build-fuzz/explore/, never into the seeds
set -euo pipefail
cd "$(dirname "$0")/.."

TARGETS=(fuzz_smart_summary fuzz_selftest_summary fuzz_df_rows fuzz_drive_record fuzz_history_lines
         fuzz_uevent_message)
BUILD=build-fuzz
# Fixed: the same inputs on every replay.
SEED=20240601
RUNS=10000
# Per target, so six targets stay well within a minute and a half.
REPLAY_SECONDS=15

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

build() {
  CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j2 >/dev/null
}

mode=${1:-replay}
case "$mode" in
  replay)
    build
    for t in "${TARGETS[@]}"; do
      scratch=$(mktemp -d)
      # New inputs land in the scratch folder; the seed corpus stays as committed.
      if ! "$BUILD/$t" "$scratch" "fuzz/corpus/$t" -seed="$SEED" -runs="$RUNS" \
           -max_total_time="$REPLAY_SECONDS" -timeout=10 -rss_limit_mb=2048 \
           -artifact_prefix="$BUILD/$t-" -print_final_stats=1 >"$BUILD/$t.log" 2>&1; then
        rm -rf "$scratch"
        tail -n 40 "$BUILD/$t.log" >&2
        echo "fuzz: $t failed (log: $BUILD/$t.log)" >&2
        exit 1
      fi
      rm -rf "$scratch"
      echo "fuzz: $t: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$BUILD/$t.log")"
    done
    ;;
  explore)
    build
    seconds=${2:-0}
    for t in "${TARGETS[@]}"; do
      mkdir -p "$BUILD/explore/$t"
    done
    # All targets at once, one core each at most; each keeps its own findings.
    pids=()
    for t in "${TARGETS[@]}"; do
      "$BUILD/$t" "$BUILD/explore/$t" "fuzz/corpus/$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$BUILD/explore/$t-" >"$BUILD/explore/$t.log" 2>&1 &
      pids+=($!)
    done
    status=0
    for i in "${!pids[@]}"; do
      wait "${pids[$i]}" || { status=1; echo "fuzz: ${TARGETS[$i]} found a fault (see $BUILD/explore/)" >&2; }
    done
    exit "$status"
    ;;
  *)
    echo "usage: $0 replay | explore [SECONDS]" >&2
    exit 2
    ;;
esac
