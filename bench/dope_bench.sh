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
# the full-size 131 MB table.  Start-up: the same runs on an empty decoy list.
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

# run LABEL ARGS...: one strucscore run in $work; keeps, per label, the run
# with the least CPU time (user + system): its CPU time, wall time (s) and
# peak resident set size (kB).  CPU time is the figure compared: on a shared
# machine the wall time also counts waiting.  The four runs alternate, so
# that a change in the machine's load touches all of them alike.
declare -A cpu wall rss
run() {
    local label=$1 c w r
    shift
    (cd "$work" && /usr/bin/time -v "$bin" "$@" > "$work/out.$label" 2> "$work/err") || true
    c=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$work/err")
    w=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
             for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$work/err")
    r=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/err")
    if [ -z "${cpu[$label]:-}" ] || awk -v a="$c" -v b="${cpu[$label]}" 'BEGIN {exit !(a < b)}'; then
        cpu[$label]=$c wall[$label]=$w rss[$label]=$r
    fi
}

for _ in $(seq "$repeats"); do
    run read -e tarqe_distmap -d decoys _
    run dope -d decoys _
    run start0 -e tarqe_distmap -L empty.list
    run start -L empty.list
done
scored=$(grep -c 'Energy=' "$work/out.dope" || true)

awk -v n="$ndecoys" -v atoms="$natoms" -v scored="$scored" -v reps="$repeats" \
    -v cr="${cpu[read]}" -v wr="${wall[read]}" -v rr="${rss[read]}" \
    -v cd="${cpu[dope]}" -v wd="${wall[dope]}" -v rd="${rss[dope]}" \
    -v c0="${cpu[start0]}" -v w0="${wall[start0]}" \
    -v c1="${cpu[start]}" -v w1="${wall[start]}" -v rs="${rss[start]}" \
    -v par="$(du -k "$work/config/dope.par" | cut -f1)" 'BEGIN {
    printf "decoys: %d PDB chains (%d atoms), %d scored; dope.par %d kB; best of %d runs\n", n, atoms, scored, par, reps
    printf "bare read (-e tarqe_distmap): cpu %.2f s, wall %.2f s, %.1f decoys/s, peak %.0f MB\n", cr, wr, n / cr, rr / 1024
    printf "DOPE (default energy):        cpu %.2f s, wall %.2f s, %.1f decoys/s, peak %.0f MB\n", cd, wd, n / cd, rd / 1024
    printf "scoring adds %.1f%% cpu time to the bare read (start-up included)\n", 100 * (cd - cr) / cr
    printf "start-up, empty list: cpu %.2f s (wall %.2f s) with the DOPE table, %.0f MB peak; %.2f s (wall %.2f s) without\n",
           c1, w1, rs / 1024, c0, w0
}'
