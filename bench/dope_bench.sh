#!/usr/bin/env bash
# Benchmark of the default energy (DOPE): decoys per second, start-up time
# and peak memory of strucscore, next to the time the PDB reading alone
# takes (-e tarqe_distmap registers no term, so that run only reads and
# completes the decoys).
#
#   bench/dope_bench.sh [path/to/strucscore] [repeats]
#
# Decoys: the lactate dehydrogenase chains of Debian's theseus-examples.
# Table: a full-coverage DOPE parameter file (every heavy-atom pair of every
# residue pair, written by examples/make_demo_config.py --full), loaded into
# the full-size 131 MB table.  Each figure is the best of `repeats` runs.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
bin=$(realpath "${1:-$top/build/bin/strucscore}")
repeats=${2:-5}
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

# best_of ARGS...: runs strucscore `repeats` times in $work; prints the best
# wall time in seconds and the peak resident set size in kB of that run.
best_of() {
    local best="" rss="" t r
    for _ in $(seq "$repeats"); do
        (cd "$work" && /usr/bin/time -v "$bin" "$@" > "$work/out" 2> "$work/err") || true
        t=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
                 for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$work/err")
        r=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/err")
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN {exit !(a < b)}'; then best=$t; rss=$r; fi
    done
    echo "$best $rss"
}

read -r t_read rss_read < <(best_of -e tarqe_distmap -d decoys _)
read -r t_dope rss_dope < <(best_of -d decoys _)
grep -c 'Energy=' "$work/out" > "$work/count"
read -r t_start0 _ < <(best_of -e tarqe_distmap -L empty.list)
read -r t_start rss_start < <(best_of -L empty.list)

awk -v n="$ndecoys" -v atoms="$natoms" -v scored="$(cat "$work/count")" \
    -v tr="$t_read" -v td="$t_dope" -v rr="$rss_read" -v rd="$rss_dope" \
    -v s0="$t_start0" -v s1="$t_start" -v rs="$rss_start" \
    -v par="$(du -k "$work/config/dope.par" | cut -f1)" 'BEGIN {
    printf "decoys: %d PDB chains, %d atoms; %d scored; dope.par %d kB\n", n, atoms, scored, par
    printf "bare read (-e tarqe_distmap): %.2f s, %.1f decoys/s, peak %.0f MB\n", tr, n / tr, rr / 1024
    printf "DOPE (default energy):        %.2f s, %.1f decoys/s, peak %.0f MB\n", td, n / td, rd / 1024
    printf "scoring adds %.1f%% to the bare read\n", 100 * (td - tr) / tr
    printf "start-up, empty list: %.2f s with the DOPE table (%.0f MB peak), %.2f s without; table %.2f s\n",
           s1, rs / 1024, s0, s1 - s0
}'
