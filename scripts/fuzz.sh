#!/usr/bin/env bash
# Runs every libFuzzer target for a set time (default 60 s each) on its seed
# corpus, keeping what it finds in build-fuzz/corpus/<target>, and prints
# each target's executions per second and coverage. A crash leaves its
# input in build-fuzz/findings/<target>; copy it into tests/fuzz/corpus to
# keep it as a regression case.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#   scripts/fuzz.sh --replay     # every seed once, nothing random (CI: repeatable)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
mkdir -p build-fuzz
cmake --preset fuzz >build-fuzz/configure.log 2>&1 ||
    { cat build-fuzz/configure.log; echo "fuzz: the fuzz build cannot be configured"; exit 1; }
cmake --build --preset fuzz >build-fuzz/build.log 2>&1 ||
    { tail -n 60 build-fuzz/build.log; echo "fuzz: the fuzz targets do not build"; exit 1; }

replay=false
seconds=60
if [ "${1:-}" = "--replay" ]; then
    replay=true
    shift
elif [ $# -gt 0 ]; then
    seconds=$1
    shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(dispatcher sharelist search settings samba quenbyargs downloadlist channel)

export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for target in "${targets[@]}"; do
    binary=build-fuzz/bin/fuzz_$target
    seeds=tests/fuzz/corpus/$target
    work=build-fuzz/corpus/$target
    findings=build-fuzz/findings/$target
    mkdir -p "$work" "$findings"
    if $replay; then
        "$binary" -runs=0 "$seeds" >"build-fuzz/$target.replay.log" 2>&1 ||
            { echo "fuzz $target: a seed fails"; tail -n 30 "build-fuzz/$target.replay.log"; status=1; continue; }
        echo "fuzz $target: $(ls "$seeds" | wc -l) seeds replayed"
        continue
    fi
    if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" "$work" "$seeds" >"build-fuzz/$target.log" 2>&1; then
        echo "fuzz $target: FINDING (build-fuzz/$target.log, $findings)"
        tail -n 30 "build-fuzz/$target.log"
        status=1
        continue
    fi
    summary=$(grep -E '^#[0-9]+' "build-fuzz/$target.log" | tail -n 1)
    runs=$(sed -E 's/^#([0-9]+).*/\1/' <<<"$summary")
    speed=$(grep -oE 'exec/s: [0-9]+' <<<"$summary" | tail -n 1)
    coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' <<<"$summary" | tail -n 1)
    echo "fuzz $target: ${seconds} s, $runs runs, $speed, $coverage"
done
exit $status
