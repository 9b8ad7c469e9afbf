#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build over its seed corpus plus N new
# inputs (default 2000), or for a fixed time with -t SECONDS.  Fails on the
# first sanitizer report or crash.  New interesting inputs go to a scratch
# directory, never into the committed corpus; the input that made a target
# fail is kept in BUILD_DIR/fuzz-artifacts, to be replayed by hand:
#   BUILD_DIR/fuzz/<target> BUILD_DIR/fuzz-artifacts/<target>-crash-...
#
#   fuzz/run_all.sh BUILD_DIR [runs]          smoke run (CI)
#   fuzz/run_all.sh -t 600 BUILD_DIR [name]   ten minutes per target (or one)
set -euo pipefail
seconds=""
if [ "${1:-}" = "-t" ]; then seconds=$2; shift 2; fi
build=$(realpath "${1:?usage: fuzz/run_all.sh [-t SECONDS] BUILD_DIR [runs|name]}")
here=$(cd "$(dirname "$0")" && pwd)
runs=2000 only=""
if [ -n "${2:-}" ]; then
    if [[ $2 =~ ^[0-9]+$ ]]; then runs=$2; else only=$2; fi
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
scratch=$(mktemp -d)
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
trap 'rm -rf "$scratch"' EXIT
status=0
for bin in "$build"/fuzz/*_fuzzer; do
    [ -x "$bin" ] || continue
    name=$(basename "$bin")
    [ -z "$only" ] || [ "$only" = "$name" ] || continue
    corpus="$here/corpus/$name"
    [ -d "$corpus" ] || { echo "$name: no seed corpus at $corpus" >&2; status=1; continue; }
    mkdir -p "$scratch/$name" "$scratch/$name.work"
    limit=(-runs="$runs")
    [ -z "$seconds" ] || limit=(-max_total_time="$seconds")
    # Targets that read files work in a scratch directory of their own.
    if (cd "$scratch/$name.work" && "$bin" "${limit[@]}" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
            -artifact_prefix="$artifacts/$name-" \
            "$scratch/$name" "$corpus" > "$scratch/$name.log" 2>&1); then
        echo "$name: ok, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$name.log" | grep -o '[0-9]*$') inputs"
    else
        echo "$name: FAILED; the input is kept in $artifacts" >&2
        tail -n 60 "$scratch/$name.log" >&2
        status=1
    fi
done
exit $status
