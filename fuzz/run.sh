#!/usr/bin/env bash
# Runs one fuzz target for a while, at low priority, on one core:
#   fuzz/run.sh <target> <seconds> [extra libFuzzer options]
# Builds it first. New inputs go to build-fuzz/corpus/<target> (started from
# fuzz/seeds/<target>); crashes are written to build-fuzz/findings/<target>/; the
# log is build-fuzz/fuzz-<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?target name (plist, joblist, ...)}
seconds=${2:?seconds to run}
shift 2
fuzz/build.sh "$target" >/dev/null
corpus=build-fuzz/corpus/$target
findings=build-fuzz/findings/$target
mkdir -p "$corpus" "$findings"
seeds=()
[ -d "fuzz/seeds/$target" ] && seeds=("fuzz/seeds/$target")
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
nice -n 15 "build-fuzz/bin/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$corpus" "${seeds[@]}" \
  2>&1 | tee "build-fuzz/fuzz-$target.log"
