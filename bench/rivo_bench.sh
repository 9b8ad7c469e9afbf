#!/usr/bin/env bash
# RIVO benchmark: CPU time and peak memory of a synthetic model of
# realistic size (window 15, 45 values per position, 50 first-layer and 100
# second-layer gates, 12 labels; a full cond_all_atomCa1 table; a local
# model of 100 gates over windows of 15 positions of 20 values).
#
#   bench/rivo_bench.sh [build/bin] [repeats]
#
# Inference, over a 300-residue feature file: `rivoscore -F 11` and
# `strucscore -D` (the prediction and its distribution report), and
# `rivoscore -L empty` (loading only: the model, the feature file and the
# tables, no prediction).  The inference cost is a row's CPU time less the
# loading row's.
#
# Energies, over the 225 lactate dehydrogenase chains of Debian's
# theseus-examples (about 330 residues each) and a 330-residue feature
# file: `strucscore -e RIVO` (RIVO, DopeBeta and RIVO local) and
# `-e RIVOLocal` on all decoys, `-e RIVO` on no decoy (loading) and on one
# (loading and the one prediction of the run), and the bare read (`-e
# tarqe_distmap`: reading and completing the decoys).  Per decoy: (all - one)
# / (decoys - 1); the prediction: one - loading - one decoy.
#
# Long proteins, 1,000 and 3,000 residues (a feature file of that length
# and a made-up compact decoy of as many residues): `rivoscore -F 11`
# (inference and its report) and `strucscore -e RIVO` on the one decoy.
# Peak memory is the figure watched here: the pair tables grow with the
# square of the length.
#
# Best CPU time (user + system) of the repeats; peak resident memory of
# that run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
bin=$(realpath "${1:-$top/build/bin}")
repeats=${2:-5}
[ -x "$bin/rivoscore" ] && [ -x "$bin/strucscore" ] || { echo "no rivoscore/strucscore in $bin" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every energy's full-size tables (the RIVO ones of examples/demo/rivo.py).
python3 "$top/examples/make_demo_config.py" --full "$work/config"
python3 - "$top/examples/demo/rivo.py" "$work" <<'EOF'
import importlib.util, os, sys
spec = importlib.util.spec_from_file_location("rivo_demo", sys.argv[1])
rivo = importlib.util.module_from_spec(spec)
spec.loader.exec_module(rivo)
work = sys.argv[2]
rivo.write(os.path.join(work, "f.pretag"), rivo.feature_text(300, 45, name="bench"))
for n in (1000, 3000):
    rivo.write(os.path.join(work, "f%d.pretag" % n), rivo.feature_text(n, 45, name="bench%d" % n))
    rivo.write(os.path.join(work, "f%d.pretag_local" % n), rivo.local_feature_text(n, 21, name="bench%d" % n))
EOF
# A compact chain of n residues: CA atoms 3.8 A apart in a ball of the
# radius such proteins have, N, C, O and CB around each.
python3 - "$work" <<'EOF'
import math, random, sys
names = ["ALA", "LEU", "GLY", "SER", "VAL", "GLU", "LYS", "ILE", "THR", "ASP"]
for n in (1000, 3000):
    rng = random.Random(n)
    radius = 1.29 * 2.2 * n ** 0.38 + 4
    ca = [(0.0, 0.0, 0.0)]
    while len(ca) < n:
        u, phi = rng.uniform(-1, 1), rng.uniform(0, 2 * math.pi)
        s = math.sqrt(1 - u * u)
        x, y, z = ca[-1]
        p = (x + 3.8 * s * math.cos(phi), y + 3.8 * s * math.sin(phi), z + 3.8 * u)
        if math.sqrt(sum(c * c for c in p)) <= radius:
            ca.append(p)
    offsets = {"N": (-1.0, 0.8, -0.5), "CA": (0, 0, 0), "C": (1.2, -0.4, 0.3), "O": (1.0, 1.5, 0.8), "CB": (0.3, -1.1, -1.0)}
    with open("%s/long%d.pdb" % (sys.argv[1], n), "w") as out:
        serial = 0
        for r, p in enumerate(ca):
            name = names[r % len(names)]
            for atom, o in offsets.items():
                if atom == "CB" and name == "GLY":
                    continue
                serial += 1
                out.write("ATOM  %5d  %-3s %3s A%4d    %8.3f%8.3f%8.3f  1.00  0.00\n"
                          % (serial % 100000, atom, name, r % 10000 + 1, p[0] + o[0], p[1] + o[1], p[2] + o[2]))
        out.write("END\n")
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

ldh=/usr/share/doc/theseus/examples/ldh
ls "$ldh"/*.pdb.gz >/dev/null 2>&1 || { echo "needs $ldh (Debian package theseus-examples)" >&2; exit 1; }
mkdir -p "$work/decoys"
for f in "$ldh"/*.pdb.gz; do gunzip -c "$f" > "$work/decoys/$(basename "$f" .gz)"; done
ls "$work/decoys" | head -1 > "$work/one.list"
ndecoys=$(ls "$work/decoys" | wc -l)
feature=config/rivo-demo.pretag

rows=("rivoscore -F 11" "strucscore -D" "rivoscore, loading only")
energy=("bare read" "RIVO, loading" "RIVO, one decoy" "RIVO, all decoys" "RIVOLocal, all decoys")
for _ in $(seq "$repeats"); do
    run "${rows[0]}" "$bin/rivoscore" -F 11 -A f.pretag
    run "${rows[1]}" "$bin/strucscore" -D f.pretag
    run "${rows[2]}" "$bin/rivoscore" -A f.pretag -L empty.list
    run "${energy[0]}" "$bin/strucscore" -e tarqe_distmap -d decoys _
    run "${energy[1]}" "$bin/strucscore" -e RIVO -A "$feature" -L empty.list
    run "${energy[2]}" "$bin/strucscore" -e RIVO -A "$feature" -d decoys -L one.list
    run "${energy[3]}" "$bin/strucscore" -e RIVO -A "$feature" -d decoys _
    run "${energy[4]}" "$bin/strucscore" -e RIVOLocal -A "$feature" -d decoys _
done
long=()
for n in 1000 3000; do
    echo "long$n.pdb" > "$work/long$n.list"
    inference="rivoscore -F 11, $n residues" scoring="strucscore -e RIVO, one $n-residue decoy"
    long+=("$inference" "$scoring")
    for _ in $(seq "$repeats"); do
        run "$inference" "$bin/rivoscore" -F 11 -A "f$n.pretag"
        run "$scoring" "$bin/strucscore" -e RIVO -A "f$n.pretag" -d . -L "long$n.list"
    done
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

printf '\ndecoys: %d lactate dehydrogenase chains, 330-residue feature file\n\n' "$ndecoys"
printf '| run | CPU time | peak memory |\n|---|---|---|\n'
for row in "${energy[@]}"; do
    awk -v name="$row" -v c="${cpu[$row]}" -v r="${rss[$row]}" 'BEGIN {
        printf "| %s | %.2f s | %d MB |\n", name, c, r / 1024 }'
done
awk -v n="$ndecoys" -v bare="${cpu[${energy[0]}]}" -v load="${cpu[${energy[1]}]}" -v one="${cpu[${energy[2]}]}" \
    -v all="${cpu[${energy[3]}]}" -v local="${cpu[${energy[4]}]}" 'BEGIN {
    per = (all - one) / (n - 1); read = bare / n;
    printf "\nper decoy, -e RIVO: %.1f ms (%.1f ms over the bare read of %.1f ms)\n", 1000 * per, 1000 * (per - read), 1000 * read;
    printf "per decoy, -e RIVOLocal: %.1f ms over the bare read\n", 1000 * (local / n - read);
    printf "one-time prediction: %.2f s; loading: %.2f s\n", one - load - per, load }'

printf '\nlong proteins\n\n| run | CPU time | peak memory |\n|---|---|---|\n'
for row in "${long[@]}"; do
    awk -v name="$row" -v c="${cpu[$row]}" -v r="${rss[$row]}" 'BEGIN {
        printf "| %s | %.2f s | %d MB |\n", name, c, r / 1024 }'
done
