#!/usr/bin/env bash
# Energy benchmark: for every energy row, decoys per second, CPU time, peak
# memory and start-up cost of strucscore over one real decoy set, next to
# the bare-read row (-e tarqe_distmap registers no term, so that run only
# reads and completes the decoys).
#
#   bench/energy_bench.sh [path/to/strucscore] [repeats] [label ...]
#
# Rows come from examples/make_demo_config.py --bench-rows (each energy
# family's demo module lists its own); naming labels runs only those rows
# (the bare-read row always runs).  Tables: the full-size benchmark tables of
# examples/make_demo_config.py --full.  Decoys: the 225 lactate dehydrogenase
# chains of Debian's theseus-examples (about 330 residues each).  Start-up:
# the same row on an empty decoy list.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
bin=$(realpath "${1:-$top/build/bin/strucscore}")
repeats=${2:-5}
shift $(( $# > 2 ? 2 : $# ))
wanted=("$@")
ldh=/usr/share/doc/theseus/examples/ldh

[ -x "$bin" ] || { echo "no strucscore at $bin (build first or pass its path)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
ls "$ldh"/*.pdb.gz >/dev/null 2>&1 || { echo "needs $ldh (Debian package theseus-examples)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/decoys"
for f in "$ldh"/*.pdb.gz; do gunzip -c "$f" > "$work/decoys/$(basename "$f" .gz)"; done
python3 "$top/examples/make_demo_config.py" --full "$work/config"
: > "$work/empty.list"
ndecoys=$(ls "$work/decoys" | wc -l)
natoms=$(cat "$work/decoys"/*.pdb | grep -c '^ATOM' || true)

labels=()
declare -A rowargs
while IFS=$'\t' read -r -a fields; do
    label=${fields[0]}
    if [ "$label" != "bare read" ] && ((${#wanted[@]})); then
        keep=0
        for w in "${wanted[@]}"; do [ "$w" = "$label" ] && keep=1; done
        ((keep)) || continue
    fi
    labels+=("$label")
    rowargs[$label]=$(printf '%q ' "${fields[@]:1}")
done < <(python3 "$top/examples/make_demo_config.py" --bench-rows)

# run KEY ARGS...: one strucscore run in $work; keeps, per key, the run with
# the least CPU time (user + system): its CPU time, wall time (s) and peak
# resident set size (kB).  CPU time is the figure compared: on a shared
# machine the wall time also counts waiting.  Rows alternate within each
# repeat, so that a change in the machine's load touches all of them alike.
declare -A cpu wall rss
run() {
    local key=$1 c w r
    shift
    (cd "$work" && /usr/bin/time -v "$bin" "$@" > "$work/out" 2> "$work/err") || true
    c=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$work/err")
    w=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
             for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$work/err")
    r=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/err")
    if [ -z "${cpu[$key]:-}" ] || awk -v a="$c" -v b="${cpu[$key]}" 'BEGIN {exit !(a < b)}'; then
        cpu[$key]=$c wall[$key]=$w rss[$key]=$r
        f=${key// /_}; cp "$work/out" "$work/out.${f//\//_}"
    fi
}

for _ in $(seq "$repeats"); do
    for label in "${labels[@]}"; do
        eval "args=(${rowargs[$label]})"
        run "$label" "${args[@]}" -d decoys _
        run "$label/start" "${args[@]}" -L empty.list
    done
done
printf 'decoys: %d PDB chains (%d atoms); best CPU time of %d runs\n\n' "$ndecoys" "$natoms" "$repeats"
printf '| row | scored | CPU time | decoys/s | peak memory | over bare read | start-up CPU | start-up peak |\n'
printf '|---|---|---|---|---|---|---|---|\n'
base=${cpu[bare read]}
for label in "${labels[@]}"; do
    scored=$(grep -c 'Energy=' "$work/out.${label// /_}" || true)
    awk -v l="$label" -v s="$scored" -v n="$ndecoys" -v c="${cpu[$label]}" -v r="${rss[$label]}" -v b="$base" \
        -v c0="${cpu[$label/start]}" -v r0="${rss[$label/start]}" 'BEGIN {
        printf "| %s | %d | %.2f s | %.1f | %.0f MB | %+.0f%% | %.2f s | %.0f MB |\n",
               l, s, c, n / c, r / 1024, 100 * (c - b) / b, c0, r0 / 1024 }'
done
