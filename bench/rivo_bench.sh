#!/usr/bin/env bash
# RIVO inference benchmark: CPU time and peak memory of the distance-label
# prediction of a synthetic model of realistic size (window 15, 45 values
# per position, 50 first-layer and 100 second-layer gates, 12 labels) over
# a 300-residue feature file, with a full cond_all_atomCa1 table.
#
#   bench/rivo_bench.sh [build/bin] [repeats]
#
# Rows: `rivoscore -F 11` and `strucscore -D` (the prediction and its
# distribution report), and `rivoscore -L empty` (loading only: the model,
# the feature file and the tables, no prediction).  The inference cost is a
# row's CPU time less the loading row's.  Best CPU time (user + system) of
# the repeats; peak resident memory of that run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
bin=$(realpath "${1:-$top/build/bin}")
repeats=${2:-5}
[ -x "$bin/rivoscore" ] && [ -x "$bin/strucscore" ] || { echo "no rivoscore/strucscore in $bin" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"
python3 - "$top/examples/demo/rivo.py" "$work" <<'EOF'
import importlib.util, os, sys
spec = importlib.util.spec_from_file_location("rivo_demo", sys.argv[1])
rivo = importlib.util.module_from_spec(spec)
spec.loader.exec_module(rivo)
work = sys.argv[2]
rivo.write_full(os.path.join(work, "config"))
rivo.write(os.path.join(work, "f.pretag"), rivo.feature_text(300, 45, name="bench"))
EOF
: > "$work/empty.list"

declare -A cpu rss
run() {
    local key=$1 c r
    shift
    (cd "$work" && /usr/bin/time -v "$@" > "$work/out" 2> "$work/err") || { tail -5 "$work/err" >&2; exit 1; }
    c=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$work/err")
    r=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/err")
    if [ -z "${cpu[$key]:-}" ] || awk -v a="$c" -v b="${cpu[$key]}" 'BEGIN {exit !(a < b)}'; then
        cpu[$key]=$c rss[$key]=$r
    fi
}

rows=("rivoscore -F 11" "strucscore -D" "rivoscore, loading only")
for _ in $(seq "$repeats"); do
    run "${rows[0]}" "$bin/rivoscore" -F 11 -A f.pretag
    run "${rows[1]}" "$bin/strucscore" -D f.pretag
    run "${rows[2]}" "$bin/rivoscore" -A f.pretag -L empty.list
done
pairs=$(( (300 - 6) * (300 - 5) / 2 ))
printf 'model: window 15, 45 values per position, 50 + 100 gates; 300 residues, %d pairs; best of %d runs\n\n' \
    "$pairs" "$repeats"
printf '| run | CPU time | inference (less loading) | peak memory |\n|---|---|---|---|\n'
load=${cpu[${rows[2]}]}
for row in "${rows[@]}"; do
    awk -v name="$row" -v c="${cpu[$row]}" -v l="$load" -v r="${rss[$row]}" 'BEGIN {
        inf = (name ~ /loading/) ? "-" : sprintf("%.2f s", c - l);
        printf "| %s | %.2f s | %s | %d MB |\n", name, c, inf, r / 1024 }'
done
